// The settings file, in this process's private config folder.
#include "shell/config.h"
#include "shell/etat.h"
#include "support/environnement.h"

#include <glib/gstdio.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

int mode(const std::string &chemin) {
    GStatBuf st;
    if (g_stat(chemin.c_str(), &st) != 0) return -1;
    return st.st_mode & 0777;
}

class Config : public testing::Test {
  protected:
    void SetUp() override {
        g_autofree char *d = g_build_filename(g_get_user_config_dir(), "corvane-pro", nullptr);
        g_autofree char *fichier = g_build_filename(d, "config.ini", nullptr);
        dossier = d;
        A.config_chemin = g_strdup(fichier);
        chemin = fichier;
    }
    void TearDown() override { g_clear_pointer(&A.config_chemin, g_free); }

    void deposer(const char *contenu, int droits) {
        g_mkdir_with_parents(dossier.c_str(), 0700);
        ASSERT_TRUE(g_file_set_contents(chemin.c_str(), contenu, -1, nullptr));
        g_chmod(chemin.c_str(), droits);
    }
    std::string lire(const char *cle) {
        g_autofree char *v = config_lire(cle);
        return v ? v : "(absent)";
    }
    // The file as another program would read it.
    std::string sur_disque(const char *cle) {
        g_autoptr(GKeyFile) kf = g_key_file_new();
        if (!g_key_file_load_from_file(kf, chemin.c_str(), G_KEY_FILE_NONE, nullptr))
            return "(illisible)";
        g_autofree char *v = g_key_file_get_string(kf, "compte", cle, nullptr);
        return v ? v : "(absent)";
    }

    std::string dossier, chemin;
};

TEST_F(Config, UnRetraitSansFichierCreeDossierEtFichierPrives) {
    ASSERT_FALSE(g_file_test(dossier.c_str(), G_FILE_TEST_EXISTS));
    config_ecrire("token", nullptr);
    EXPECT_EQ(mode(dossier), 0700);
    EXPECT_EQ(mode(chemin), 0600);
    EXPECT_EQ(sur_disque("token"), "(absent)");
    EXPECT_EQ(lire("token"), "(absent)");
}

TEST_F(Config, EcrireEtRetirer) {
    config_ecrire("email", "artisan@exemple.fr");
    config_ecrire("token", "jeton-1");
    config_ecrire("langue", "ar");
    config_ecrire("token", "jeton-2");
    EXPECT_EQ(lire("token"), "jeton-2");
    config_ecrire("token", nullptr);
    config_ecrire("absente", nullptr);
    EXPECT_EQ(sur_disque("email"), "artisan@exemple.fr");
    EXPECT_EQ(sur_disque("langue"), "ar");
    EXPECT_EQ(sur_disque("token"), "(absent)");
    EXPECT_EQ(lire("email"), "artisan@exemple.fr");
    EXPECT_EQ(lire("token"), "(absent)");
}

// The file holds the session token: whatever mode it had, a write leaves it 0600, also
// with an empty umask.
TEST_F(Config, LeFichierNEstJamaisLisibleParLesAutres) {
    deposer("[compte]\nemail=a@b.fr\n", 0644);
    mode_t umask_avant = umask(0);
    config_ecrire("token", "secret");
    umask(umask_avant);
    EXPECT_EQ(mode(chemin), 0600);
    EXPECT_EQ(sur_disque("email"), "a@b.fr");
    EXPECT_EQ(sur_disque("token"), "secret");
}

TEST_F(Config, UnFichierIlisibleSeLitVideEtEstRemplace) {
    for (const char *contenu : {"\x01\x02 pas un fichier de clés [[[\n=\n", "[compte\nemail=x\n",
                                "\xff\xfe[compte]\nemail=\xc3\n"}) {
        SCOPED_TRACE(contenu);
        deposer(contenu, 0600);
        EXPECT_EQ(lire("email"), "(absent)");
        config_ecrire("langue", "en");
        EXPECT_EQ(sur_disque("langue"), "en");
        EXPECT_EQ(sur_disque("email"), "(absent)");
        EXPECT_EQ(mode(chemin), 0600);
    }
}

// What stands in the file's place when it is not a regular file is never followed, read,
// written or chmod'ed: a link to another file, a folder, a pipe nobody writes to.
TEST_F(Config, CeQuiTientLaPlaceDuFichierEstLaisseTel) {
    g_mkdir_with_parents(dossier.c_str(), 0700);
    const std::string cible = dossier_test() + "/ailleurs.ini";
    ASSERT_TRUE(g_file_set_contents(cible.c_str(), "[compte]\ntoken=autre\n", -1, nullptr));
    g_chmod(cible.c_str(), 0644);
    ASSERT_EQ(symlink(cible.c_str(), chemin.c_str()), 0);

    EXPECT_EQ(lire("token"), "(absent)");
    config_ecrire("token", "secret");
    config_ecrire("email", nullptr);
    EXPECT_TRUE(g_file_test(chemin.c_str(), G_FILE_TEST_IS_SYMLINK));
    g_autofree char *contenu = nullptr;
    ASSERT_TRUE(g_file_get_contents(cible.c_str(), &contenu, nullptr, nullptr));
    EXPECT_STREQ(contenu, "[compte]\ntoken=autre\n");
    EXPECT_EQ(mode(cible), 0644);

    // In a folder the program cannot write, the failed save changes no mode either.
    g_chmod(dossier.c_str(), 0500);
    config_ecrire("token", "secret");
    g_chmod(dossier.c_str(), 0700);
    EXPECT_EQ(mode(cible), 0644);
    g_unlink(chemin.c_str());

    ASSERT_EQ(g_mkdir(chemin.c_str(), 0755), 0);
    config_ecrire("token", "secret");
    EXPECT_TRUE(g_file_test(chemin.c_str(), G_FILE_TEST_IS_DIR));
    EXPECT_EQ(mode(chemin), 0755);
    EXPECT_EQ(lire("token"), "(absent)");
    g_rmdir(chemin.c_str());

    ASSERT_EQ(mkfifo(chemin.c_str(), 0600), 0);
    EXPECT_EQ(lire("token"), "(absent)"); // returns at once, no writer needed
    config_ecrire("token", "secret");
    EXPECT_FALSE(g_file_test(chemin.c_str(), G_FILE_TEST_IS_REGULAR));
    g_unlink(chemin.c_str());

    // Once the place is free again, saves work as before, and leave no file beside.
    config_ecrire("token", "secret");
    EXPECT_EQ(sur_disque("token"), "secret");
    EXPECT_EQ(mode(chemin), 0600);
    g_autoptr(GDir) d = g_dir_open(dossier.c_str(), 0, nullptr);
    std::vector<std::string> noms;
    while (const char *nom = g_dir_read_name(d))
        noms.push_back(nom);
    EXPECT_EQ(noms, std::vector<std::string>{"config.ini"});
}

} // namespace
