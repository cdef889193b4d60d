// Wording by language, the version, arrivals, the demo's content, HTTPS and the program.
#include "fixture.h"

#include <gio/gio.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <set>

TEST_F(ServiceTest, TextesDuServiceSuiventXLocale) {
    std::string jeton = connecter();
    struct Cas {
        const char *langue;
        const char *attente; // statut_label of a waiting quote
    };
    // The empty string sends no X-Locale and "de" is a language without texts here: both expect
    // French. "en-GB" expects the same words as "en", so the region must not matter.
    const Cas cas[] = {
        {"", "En attente de validation"}, {"fr", "En attente de validation"},
        {"en", "Awaiting approval"},      {"en-GB", "Awaiting approval"},
        {"tr", "Onay bekleniyor"},        {"es", "Pendiente de validación"},
        {"ar", "في انتظار الاعتماد"},     {"de", "En attente de validation"},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.langue);
        Reponse devis = get("/devis", jeton, c.langue);
        // v points into devis, which is why the answer has a name here instead of being passed as
        // a temporary.
        std::vector<JsonObject *> v = devis_de(devis, 1045);
        ASSERT_EQ(v.size(), 1u);
        EXPECT_EQ(membre(v[0], "statut"), "en_attente"); // the code never changes
        EXPECT_EQ(membre(v[0], "statut_label"), c.attente);
    }

    // Each language words its own texts: session, sign-in and upload refusals, profile.
    std::set<std::string> session, identifiants, montant, profils, statuts;
    // The profile and /offres status texts are read from this account; the upload refusals use the
    // first one.
    std::string verif = connecter(EMAIL_EN_VERIFICATION);
    for (const char *langue : {"fr", "en", "tr", "es", "ar"}) {
        SCOPED_TRACE(langue);
        session.insert(get("/offres", "", langue).chaine("message"));
        identifiants.insert(login(EMAIL, "faux", langue).erreur("email"));
        Formulaire f;
        // An amount that is not a number gets the upload refused, so 1041 can still take the valid
        // quote sent further down.
        f.montant_ttc = "abc";
        montant.insert(envoyer_devis(1041, f, jeton, langue).erreur("montant_ttc"));
        profils.insert(get("/me", verif, langue).chaine("statut_label"));
        statuts.insert(get("/offres", verif, langue).chaine("statut"));
    }
    for (const auto *s : {&session, &identifiants, &montant, &profils, &statuts}) {
        // A set drops repeats, so 5 means five different texts: if Turkish fell back to French the
        // size would be 4. An empty text could still be one of the five, hence the second check.
        EXPECT_EQ(s->size(), 5u);
        EXPECT_EQ(s->count(""), 0u);
    }
    EXPECT_EQ(get("/offres", "", "en").chaine("message"),
              "Your session has expired or is not valid, please log in again.");

    // The advisor's request for a correction is worded by the service too.
    ASSERT_EQ(envoyer_devis(1041, Formulaire{}, jeton).status, 200);
    // Moves the demo on by the review delay instead of really waiting, so that the quote just sent
    // has its outcome.
    demo_avancer(demo, options.delai_revue);
    // Returns a copy of the text because r ends with the call. Anything but exactly one quote for
    // 1041 gives "", which the checks below then report.
    auto motif = [&](const char *langue) {
        Reponse r = get("/devis", jeton, langue);
        std::vector<JsonObject *> v = devis_de(r, 1041);
        return v.size() == 1 ? membre(v[0], "motif") : "";
    };
    std::string en = motif("en"), fr = motif("fr");
    EXPECT_FALSE(en.empty());
    EXPECT_FALSE(fr.empty());
    EXPECT_NE(en, fr);
    // The temporary answer lives until the end of this statement, long enough for membre to copy
    // the text out of it. The job request and its quote must give the same reason in the same
    // language.
    EXPECT_EQ(membre(offre_de(get("/offres", jeton, "en"), 1041), "correction"), en);
}

TEST_F(ServiceTest, VersionSansAnnonce) {
    Reponse r = get("/version");
    ASSERT_EQ(r.status, 200);
    EXPECT_EQ(r.chaine("version"), "2.0.0");
    // With nothing announced the two members must be absent altogether; a member set to null would
    // fail here.
    EXPECT_FALSE(json_object_has_member(r.objet(), "windows"));
    EXPECT_FALSE(json_object_has_member(r.objet(), "notes"));
}

TEST_F(ServiceTest, VersionAnnoncee) {
    // These are set before get, whose first request starts the service with them. The url option
    // comes back under the name "windows".
    options.version = "2.1.0";
    options.notes = "Envoi des devis plus rapide.";
    options.url = "https://example.com/corvane-pro-2.1.0.exe";
    Reponse r = get("/version");
    ASSERT_EQ(r.status, 200);
    EXPECT_EQ(r.chaine("version"), "2.1.0");
    EXPECT_EQ(r.chaine("notes"), "Envoi des devis plus rapide.");
    EXPECT_EQ(r.chaine("windows"), "https://example.com/corvane-pro-2.1.0.exe");
}

TEST_F(ServiceTest, NouvelAppelDOffresArriveAIntervalles) {
    // Overrides the 0 from SetUp, and has to come before connecter, which starts the service.
    options.intervalle_offres = 120;
    std::string jeton = connecter();
    std::string verif = connecter(EMAIL_EN_VERIFICATION);
    // Gives the ids in the order the service lists them. The answer stays in a local variable
    // because the array belongs to it.
    auto ids = [&](const std::string &j) {
        std::vector<gint64> r;
        Reponse offres = get("/offres", j);
        JsonArray *a = tableau(offres.objet(), "offres");
        for (guint i = 0; a && i < json_array_get_length(a); i++)
            r.push_back(json_object_get_int_member(json_array_get_object_element(a, i), "id"));
        return r;
    };
    std::vector<gint64> avant = ids(jeton);
    size_t avant_verif = ids(verif).size();

    // 100 is short of the interval of 120, so the list must not change; the next 20 reach it
    // exactly, and that must be enough for one arrival.
    demo_avancer(demo, 100);
    EXPECT_EQ(ids(jeton), avant);
    demo_avancer(demo, 20);
    std::vector<gint64> apres = ids(jeton);
    // This stops the test on a wrong size, because apres[0] and the comparison starting at
    // apres.begin() + 1 rely on it.
    ASSERT_EQ(apres.size(), avant.size() + 1);
    // The newcomer comes first, with an id never listed before.
    EXPECT_EQ(std::count(avant.begin(), avant.end(), apres[0]), 0);
    // The earlier requests must follow in their old order, moved down by one place.
    EXPECT_TRUE(std::equal(avant.begin(), avant.end(), apres.begin() + 1));
    // The arrival reaches the account under verification too, not just the first one.
    EXPECT_EQ(ids(verif).size(), avant_verif + 1);
    Reponse offres = get("/offres", jeton);
    JsonObject *nouvelle = offre_de(offres, apres[0]);
    EXPECT_FALSE(membre(nouvelle, "recu_le").empty());
    // A request without a quote carries "devis" as an explicit null.
    EXPECT_TRUE(json_object_get_null_member(nouvelle, "devis"));

    // A long quiet spell brings one, not a flood.
    demo_avancer(demo, 3600);
    // 3600 covers thirty intervals of 120, yet the total is the first arrival plus one more. The
    // list is read twice to check that asking again does not release another.
    EXPECT_EQ(ids(jeton).size(), avant.size() + 2);
    EXPECT_EQ(ids(jeton).size(), avant.size() + 2);
}

TEST_F(ServiceTest, SansIntervalleRienNArrive) {
    // Zero means no arrivals at all, not an interval of no length; even a jump of 86400 must leave
    // the count as it was.
    options.intervalle_offres = 0;
    std::string jeton = connecter();
    size_t avant = json_array_get_length(tableau(get("/offres", jeton).objet(), "offres"));
    demo_avancer(demo, 24 * 3600);
    EXPECT_EQ(json_array_get_length(tableau(get("/offres", jeton).objet(), "offres")), avant);
}

// The content must keep showing every state the program can show.
TEST_F(ServiceTest, DonneesMontrentChaqueEtat) {
    std::string jeton = connecter();

    Reponse offres = get("/offres", jeton);
    EXPECT_TRUE(json_object_get_boolean_member_with_default(offres.objet(), "valide", false));
    JsonArray *a = tableau(offres.objet(), "offres");
    ASSERT_NE(a, nullptr);
    guint n = json_array_get_length(a);
    EXPECT_GE(n, 6u);
    EXPECT_LE(n, 10u);
    int sans_description = 0, avec_correction = 0, avec_devis = 0, declinables = 0, sans_delai = 0;
    std::set<std::string> metiers, lieux;
    for (guint i = 0; i < n; i++) {
        JsonObject *o = json_array_get_object_element(a, i);
        // The booleans add 0 or 1, so each counter ends as the number of requests in that state.
        // One request can count in several.
        sans_description += !json_object_has_member(o, "description");
        avec_correction += json_object_has_member(o, "correction");
        // "devis" is either an object or null: this line counts the requests with a quote, and the
        // next those still without one.
        avec_devis += json_object_get_object_member(o, "devis") != nullptr;
        declinables += json_object_get_null_member(o, "devis");
        // membre gives "" for an absent member as well as for a null one, so both count as having
        // no deadline text.
        sans_delai += membre(o, "delai").empty();
        lieux.insert(membre(o, "lieu"));
        JsonArray *t = tableau(o, "travaux");
        // A request without "travaux" leaves t null and adds no trade. metiers and lieux are sets,
        // so the minimums below are about different values.
        for (guint j = 0; t && j < json_array_get_length(t); j++)
            metiers.insert(json_array_get_string_element(t, j));
    }
    EXPECT_GE(sans_description, 1);
    EXPECT_GE(avec_correction, 1);
    EXPECT_GE(avec_devis, 2);
    EXPECT_GE(declinables, 2);
    EXPECT_GE(sans_delai, 1);
    EXPECT_GE(metiers.size(), 4u);
    EXPECT_GE(lieux.size(), 5u);

    Reponse devis = get("/devis", jeton);
    std::set<std::string> statuts;
    JsonArray *d = tableau(devis.objet(), "devis");
    // A missing array skips the loop and leaves statuts empty, which the six status checks below
    // then report.
    for (guint i = 0; d && i < json_array_get_length(d); i++) {
        JsonObject *v = json_array_get_object_element(d, i);
        std::string s = membre(v, "statut");
        statuts.insert(s);
        EXPECT_FALSE(membre(v, "statut_label").empty()) << s;
        EXPECT_FALSE(membre(v, "montant").empty()) << s;
        // Only these two states must come with a reason; the others are not checked for one.
        if (s == "a_corriger" || s == "refuse") {
            EXPECT_FALSE(membre(v, "motif").empty()) << s;
        }
    }
    // count on a set is 0 or 1, so this asks that each status occurs, not that just one quote has
    // it.
    for (const char *s : {"en_attente", "valide", "signe", "a_corriger", "refuse", "non_retenu"})
        EXPECT_EQ(statuts.count(s), 1u) << s;

    Reponse chantiers = get("/chantiers", jeton);
    JsonArray *c = tableau(chantiers.objet(), "chantiers");
    ASSERT_NE(c, nullptr);
    EXPECT_GE(json_array_get_length(c), 2u);
    EXPECT_LE(json_array_get_length(c), 3u);
    for (guint i = 0; i < json_array_get_length(c); i++) {
        JsonObject *ch = json_array_get_object_element(c, i);
        for (const char *m : {"montant", "client", "telephone", "email", "adresse", "signe_le"})
            EXPECT_FALSE(membre(ch, m).empty()) << m;
        EXPECT_TRUE(g_str_has_suffix(membre(ch, "email").c_str(), "@example.com"));
        // Numbers set aside for fiction.
        std::string tel = membre(ch, "telephone");
        EXPECT_TRUE(tel.starts_with("06 39 98") || tel.starts_with("01 99 00")) << tel;
    }

    // The account being verified still has job requests to show under its notice.
    std::string verif = connecter(EMAIL_EN_VERIFICATION);
    EXPECT_GE(json_array_get_length(tableau(get("/offres", verif).objet(), "offres")), 2u);
}

TEST_F(ServiceTest, ReponsesToujoursDansLEnveloppe) {
    std::string jeton = connecter();
    Reponse r = get("/inconnu", jeton, "en");
    EXPECT_EQ(r.status, 404);
    EXPECT_EQ(r.chaine("message"), "Unknown address.");
    // The service takes /login as a POST. A GET on it is answered like an unknown address, with
    // 404, and still has a JSON message.
    r = get("/login");
    EXPECT_EQ(r.status, 404);
    EXPECT_FALSE(r.chaine("message").empty());
}

namespace {

// Unlike Reponse, this keeps the libcurl result code, so a failed TLS handshake can be told apart
// and printed with curl_easy_strerror.
struct Transfert {
    CURLcode code;
    long status = 0;
    std::string corps;
};

size_t ajouter(char *d, size_t t, size_t n, void *s) {
    static_cast<std::string *>(s)->append(d, t * n);
    return t * n;
}

// As the program does it: libcurl trusting the CA file it is given. A POST when json is set.
Transfert https(const std::string &url, const std::string &ca, const char *json = nullptr) {
    Transfert r;
    g_autoptr(CURL) c = curl_easy_init();
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    // Certificate and host name checks stay on, as they are by default in libcurl. A certificate
    // that this file does not vouch for ends in an error code, with status 0.
    curl_easy_setopt(c, CURLOPT_CAINFO, ca.c_str());
    // Setting this turns the request into a POST. No Content-Type is given, so libcurl sends its
    // form default, and the sign-in below relies on the service reading the JSON anyway.
    if (json) curl_easy_setopt(c, CURLOPT_POSTFIELDS, json);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, ajouter);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &r.corps);
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_TIMEOUT, 30L);
    r.code = curl_easy_perform(c);
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &r.status);
    return r;
}

std::string contenu(const std::string &chemin) {
    g_autofree char *s = nullptr;
    gsize n = 0;
    // The length is passed on, so NUL bytes survive. A file that cannot be read gives "", which
    // fails the prefix checks made on it.
    return g_file_get_contents(chemin.c_str(), &s, &n, nullptr) ? std::string(s, n) : "";
}

// Port 0 in the zeroed address asks the system to pick one, and getsockname tells which. The
// socket is closed so that the program started by the test can bind that number, which the test
// needs beforehand to compare the announced address.
int port_libre() {
    int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(s, reinterpret_cast<sockaddr *>(&a), sizeof a);
    socklen_t n = sizeof a;
    getsockname(s, reinterpret_cast<sockaddr *>(&a), &n);
    close(s);
    return ntohs(a.sin_port);
}

} // namespace

TEST_F(ServiceTest, HttpsAvecLeCertificatFabrique) {
    std::string cert, cle, erreur;
    // cert and cle receive file paths, not contents: contenu and SSLServer open them below.
    ASSERT_TRUE(demo_certificat(dossier, cert, cle, erreur)) << erreur;
    std::string premier = contenu(cert);
    ASSERT_TRUE(g_str_has_prefix(premier.c_str(), "-----BEGIN CERTIFICATE-----"));
    // Kept from one start to the next, so a client's CA file stays good.
    ASSERT_TRUE(demo_certificat(dossier, cert, cle, erreur)) << erreur;
    // Contents are compared because a new certificate could be written under the same path.
    EXPECT_EQ(contenu(cert), premier);

    // This test sends nothing through requete, so the fixture's own server never starts. The local
    // serveur and fil hide the members of the same names and have to be stopped here.
    g_autoptr(Demo) d = demo_nouveau(options);
    httplib::SSLServer serveur(cert.c_str(), cle.c_str());
    ASSERT_TRUE(serveur.is_valid());
    demo_installer(d, serveur);
    int p = serveur.bind_to_any_port("127.0.0.1");
    ASSERT_GT(p, 0);
    std::thread fil([&] { serveur.listen_after_bind(); });
    // libcurl matches the host in the URL against the certificate, so one certificate has to cover
    // both the address and the name.
    for (const char *hote : {"127.0.0.1", "localhost"}) {
        SCOPED_TRACE(hote);
        Transfert t = https(
            "https://" + std::string(hote) + ":" + std::to_string(p) + "/api/v1/version", cert);
        // EXPECT rather than ASSERT matters here: returning early would destroy fil while it is
        // still joinable, and that ends the whole process.
        EXPECT_EQ(t.code, CURLE_OK) << curl_easy_strerror(t.code);
        EXPECT_EQ(t.status, 200);
        EXPECT_NE(t.corps.find("\"2.0.0\""), std::string::npos) << t.corps;
    }
    serveur.stop();
    fil.join();

    // A spoilt certificate is made again rather than served.
    ASSERT_TRUE(g_file_set_contents(cert.c_str(), "pas un certificat", -1, nullptr));
    ASSERT_TRUE(demo_certificat(dossier, cert, cle, erreur)) << erreur;
    // The function also returns true when it keeps an existing file, so only the content shows
    // that the certificate was made anew.
    EXPECT_TRUE(g_str_has_prefix(contenu(cert).c_str(), "-----BEGIN CERTIFICATE-----"));
}

TEST_F(ServiceTest, ProgrammeRefuseUnPortPris) {
    demarrer(); // holds port
    std::string p = std::to_string(port);
    const char *argv[] = {CORVANE_DEMO_SERVICE, "--http",        "--port", p.c_str(),
                          "--state-dir",        dossier.c_str(), nullptr};
    g_autofree char *sortie = nullptr;
    g_autofree char *erreurs = nullptr;
    int etat = 0;
    // g_spawn_sync waits for the child to end, so the test counts on the program giving up by
    // itself. Success here only means that it was started; how it ended is in etat.
    ASSERT_TRUE(g_spawn_sync(nullptr, const_cast<char **>(argv), nullptr, G_SPAWN_DEFAULT, nullptr,
                             nullptr, &sortie, &erreurs, &etat, nullptr));
    // False stands for a non-zero exit code or death by a signal.
    EXPECT_FALSE(g_spawn_check_wait_status(etat, nullptr));
    EXPECT_NE(std::string(erreurs).find("127.0.0.1:" + p), std::string::npos) << erreurs;
    EXPECT_NE(std::string(erreurs).find("already in use"), std::string::npos) << erreurs;
    // The service that had it still answers.
    EXPECT_EQ(get("/version").status, 200);
}

TEST_F(ServiceTest, ProgrammeAnnonceSonAdresseEtJournaliseSansSecret) {
    std::string p = std::to_string(port_libre());
    const char *argv[] = {CORVANE_DEMO_SERVICE, "--port",        p.c_str(),
                          "--state-dir",        dossier.c_str(), nullptr};
    g_autoptr(GError) err = nullptr;
    // Only standard output is piped. Its lines are read in turn by ligne, so each expected line
    // has to be consumed before the next one can be checked.
    g_autoptr(GSubprocess) proc = g_subprocess_newv(argv, G_SUBPROCESS_FLAGS_STDOUT_PIPE, &err);
    // The message is evaluated only when the check fails, and err is set in that case.
    ASSERT_NE(proc, nullptr) << err->message;
    g_autoptr(GDataInputStream) sortie =
        g_data_input_stream_new(g_subprocess_get_stdout_pipe(proc));

    // Blocks until a whole line arrives. The end of the output gives "", the same as an empty
    // line.
    auto ligne = [&]() -> std::string {
        g_autofree char *l = g_data_input_stream_read_line_utf8(sortie, nullptr, nullptr, nullptr);
        return l ? l : "";
    };
    std::string banniere, ca, adresse;
    // Reads the banner up to the listening line. An empty line or the end of the output also stops
    // it, so a program that dies early fails the comparison below instead of hanging the test. The
    // offsets 9 and 13 are the lengths of the two prefixes.
    for (std::string l; adresse.empty() && !(l = ligne()).empty();) {
        banniere += l + "\n";
        if (l.starts_with("CA file: ")) ca = l.substr(9);
        if (l.starts_with("Listening on ")) adresse = l.substr(13);
    }
    EXPECT_EQ(adresse, "https://127.0.0.1:" + p + "/api/v1") << banniere;
    EXPECT_NE(banniere.find(EMAIL), std::string::npos);
    EXPECT_NE(banniere.find(EMAIL_EN_VERIFICATION), std::string::npos);

    // Once the address has been announced the service must accept connections, so there is no
    // retry. The CA file is the one named in the banner.
    Transfert t = https(adresse + "/version", ca);
    EXPECT_EQ(t.status, 200) << curl_easy_strerror(t.code);

    // A sign-in goes by: its line names the request, not the password nor the token.
    Transfert login =
        https(adresse + "/login", ca, R"({"email":"artisan@example.com","password":"demo1234"})");
    ASSERT_EQ(login.code, CURLE_OK) << curl_easy_strerror(login.code);
    size_t i = login.corps.find("\"token\":\"");
    ASSERT_NE(i, std::string::npos) << login.corps;
    // The searched text is 9 characters long, so i + 9 is where the token itself starts; up to 64
    // characters are taken.
    std::string jeton = login.corps.substr(i + 9, 64);
    // The log is in request order: the line for /version has to be read first to reach the one for
    // the sign-in.
    EXPECT_EQ(ligne(), "GET /api/v1/version 200");
    std::string connexion = ligne();
    EXPECT_EQ(connexion, "POST /api/v1/login 200");
    EXPECT_EQ(connexion.find(MDP), std::string::npos);
    EXPECT_EQ(connexion.find(jeton), std::string::npos);

    // A path cannot forge a line nor drive the terminal.
    Transfert forge = https(adresse + "/x%0APOST%20/api/v1/login%20200%1B[2J", ca);
    EXPECT_EQ(forge.status, 404);
    // The path is logged decoded, so %20 shows as a space, but control characters are written out:
    // the line feed as the four characters \x0a and the escape as \x1b. Everything therefore stays
    // on one line.
    EXPECT_EQ(ligne(), "GET /api/v1/x\\x0aPOST /api/v1/login 200\\x1b[2J 404");

    g_subprocess_send_signal(proc, SIGTERM);
    ASSERT_TRUE(g_subprocess_wait(proc, nullptr, nullptr));
    // A process killed by the signal would not count as exited. This and the status 0 show that
    // the program catches SIGTERM and ends by itself.
    EXPECT_TRUE(g_subprocess_get_if_exited(proc));
    EXPECT_EQ(g_subprocess_get_exit_status(proc), 0);
}
