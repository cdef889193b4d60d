// The settings file, in this process's private config folder.
#include "shell/config.h"
#include "shell/etat.h"

#include <glib/gstdio.h>
#include <gtest/gtest.h>

#include <string>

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

} // namespace
