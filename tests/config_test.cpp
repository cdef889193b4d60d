// The settings file, in this process's private config folder.
#include "shell/config.h"
#include "shell/application.h"
#include "shell/corvane_window.h"
#include "support/environnement.h"

#include <glib/gstdio.h>
#include <gtest/gtest.h>

#include <functional>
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
        config_utiliser(fichier);
        chemin = fichier;
    }
    void TearDown() override { config_utiliser(nullptr); }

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

// A link in the file's place (settings kept with other dotfiles) is read through, and a
// save replaces the link itself with a private file of its own, as g_file_set_contents
// does: whatever the link points at keeps its content and its mode.
TEST_F(Config, UnLienEstLuPuisRemplaceParUnFichierPrive) {
    struct Cas {
        const char *nom;
        // Makes what the link points at; "" when it stays absent.
        std::function<void(const std::string &)> faire;
        const char *lu; // the token read through the link
    };
    const std::string TEXTE = "[compte]\nlangue=en\ntoken=autre\n";
    const std::vector<Cas> cas = {
        {"un fichier lisible par tous",
         [&](const std::string &c) {
             ASSERT_TRUE(g_file_set_contents(c.c_str(), TEXTE.c_str(), -1, nullptr));
             g_chmod(c.c_str(), 0644);
         },
         "autre"},
        {"un fichier en lecture seule",
         [&](const std::string &c) {
             ASSERT_TRUE(g_file_set_contents(c.c_str(), TEXTE.c_str(), -1, nullptr));
             g_chmod(c.c_str(), 0400);
         },
         "autre"},
        {"rien", [](const std::string &) {}, "(absent)"},
        {"un dossier", [](const std::string &c) { ASSERT_EQ(g_mkdir(c.c_str(), 0755), 0); },
         "(absent)"},
        {"un tube", [](const std::string &c) { ASSERT_EQ(mkfifo(c.c_str(), 0640), 0); },
         "(absent)"},
    };
    g_mkdir_with_parents(dossier.c_str(), 0700);
    const std::string cible = dossier_test() + "/ailleurs.ini";
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        c.faire(cible);
        GStatBuf avant{};
        const bool existe = g_lstat(cible.c_str(), &avant) == 0;
        // A pipe is not read: nobody writes to it.
        auto contenu = [&] {
            g_autofree char *t = nullptr;
            if (g_file_test(cible.c_str(), G_FILE_TEST_IS_REGULAR))
                g_file_get_contents(cible.c_str(), &t, nullptr, nullptr);
            return std::string(t ? t : "(rien)");
        };
        const std::string contenu_avant = contenu();
        ASSERT_EQ(symlink(cible.c_str(), chemin.c_str()), 0);

        EXPECT_EQ(lire("token"), c.lu); // a pipe nobody writes to returns at once
        config_ecrire("token", "secret");

        GStatBuf st{};
        ASSERT_EQ(g_lstat(chemin.c_str(), &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode));
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        EXPECT_EQ(sur_disque("token"), "secret");
        EXPECT_EQ(sur_disque("langue"), std::string(c.lu) == "autre" ? "en" : "(absent)");
        GStatBuf apres{};
        ASSERT_EQ(g_lstat(cible.c_str(), &apres) == 0, existe);
        if (existe) {
            EXPECT_EQ(apres.st_mode, avant.st_mode);
            EXPECT_EQ(apres.st_ino, avant.st_ino);
            EXPECT_EQ(apres.st_mtime, avant.st_mtime);
        }
        EXPECT_EQ(contenu(), contenu_avant);

        g_unlink(chemin.c_str());
        g_chmod(cible.c_str(), 0700);
        if (g_file_test(cible.c_str(), G_FILE_TEST_IS_DIR))
            g_rmdir(cible.c_str());
        else
            g_unlink(cible.c_str());
    }

    // In a folder the program cannot write (root can), a save that fails leaves the link, and
    // one that does not still leaves its target.
    ASSERT_TRUE(g_file_set_contents(cible.c_str(), TEXTE.c_str(), -1, nullptr));
    g_chmod(cible.c_str(), 0644);
    ASSERT_EQ(symlink(cible.c_str(), chemin.c_str()), 0);
    g_chmod(dossier.c_str(), 0500);
    config_ecrire("token", "secret");
    g_chmod(dossier.c_str(), 0700);
    if (geteuid() != 0) {
        EXPECT_TRUE(g_file_test(chemin.c_str(), G_FILE_TEST_IS_SYMLINK));
    }
    EXPECT_EQ(mode(cible), 0644);
    g_autofree char *contenu = nullptr;
    ASSERT_TRUE(g_file_get_contents(cible.c_str(), &contenu, nullptr, nullptr));
    EXPECT_EQ(contenu, TEXTE);
}

// A folder or a pipe in the file's place is never read, written or chmod'ed.
TEST_F(Config, UnDossierOuUnTubeALaPlaceDuFichierEstLaisseTel) {
    g_mkdir_with_parents(dossier.c_str(), 0700);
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
