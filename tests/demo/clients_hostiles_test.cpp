// The demo service against clients that are slow, silent or malicious: the others are
// still answered, the process stays up, and its log stays one honest line per request.
#include "fixture.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

// An open connection to the service on 127.0.0.1, closed at the end.
struct Prise {
    int fd = -1;
    explicit Prise(int port) {
        fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<uint16_t>(port));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (connect(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0) {
            close(fd);
            fd = -1;
        }
    }
    ~Prise() {
        if (fd >= 0) close(fd);
    }
    Prise(const Prise &) = delete;
    Prise &operator=(const Prise &) = delete;
    void envoyer(std::string_view s) const {
        if (fd >= 0) send(fd, s.data(), s.size(), MSG_NOSIGNAL);
    }
};

} // namespace

// 64 clients that send a header line now and then without ever ending their request, and
// 300 that connect and say nothing: a client that asks for the version still gets it.
TEST_F(ServiceTest, LesClientsLentsOuMuetsNAffamentPersonne) {
    demarrer();
    std::vector<std::unique_ptr<Prise>> lents, muets;
    for (int i = 0; i < 64; i++) {
        lents.push_back(std::make_unique<Prise>(port));
        ASSERT_GE(lents.back()->fd, 0);
        lents.back()->envoyer("GET /api/v1/version HTTP/1.1\r\nHost: 127.0.0.1\r\n");
    }
    for (int i = 0; i < 300; i++)
        muets.push_back(std::make_unique<Prise>(port));

    std::atomic<bool> fin = false;
    std::thread goutte([&] {
        while (!fin) {
            for (const auto &p : lents)
                p->envoyer("X-Lent: 1\r\n");
            for (int i = 0; i < 10 && !fin; i++)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    });
    Reponse r = get("/version");
    Reponse r2 = get("/version");
    fin = true;
    goutte.join();
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.chaine("version"), "2.0.0");
    EXPECT_EQ(r2.status, 200);
}

TEST_F(ServiceTest, UnCorpsTropImbriqueNEstPasUneConnexion) {
    for (const std::string &corps :
         {std::string(100000, '['), std::string(100000, '{'),
          R"({"email":)" + std::string(100000, '[') + R"(,"password":"demo1234"})"}) {
        Reponse r = post("/login", corps);
        EXPECT_EQ(r.status, 422);
        EXPECT_EQ(r.champs_en_erreur(), (std::vector<std::string>{"email", "password"}));
    }
    // Brackets inside strings are text like any other.
    Reponse r = post("/login", R"({"email":"artisan@example.com","password":"demo1234","x":")" +
                                   std::string(100000, '[') + R"("})");
    EXPECT_EQ(r.status, 200);
    EXPECT_FALSE(r.chaine("token").empty());
}

TEST(Journal, LesCaracteresDeControleDuCheminSontEchappes) {
    httplib::Response res;
    res.status = 404;
    struct Cas {
        const char *chemin;
        const char *ligne;
    } cas[] = {
        {"/api/v1/version", "GET /api/v1/version 404"},
        {"/api/v1/x\nPOST /api/v1/login 200", "GET /api/v1/x\\x0aPOST /api/v1/login 200 404"},
        {"/api/v1/\x1b[2J\r", "GET /api/v1/\\x1b[2J\\x0d 404"},
        {"/api/v1/a\\x0a", "GET /api/v1/a\\x5cx0a 404"},
        {"/api/v1/été", "GET /api/v1/été 404"},
    };
    for (const Cas &c : cas) {
        httplib::Request req;
        req.method = "GET";
        req.path = c.chemin;
        EXPECT_EQ(demo_journal(req, res), c.ligne);
    }
}
