// The language and translation tables and their lookup.
#include "i18n/i18n.h"
#include "support/glossaire.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace {

// The printf directives of a text, in order ("%d", "%s", "%%"...).
std::vector<std::string> directives(const char *texte) {
    std::vector<std::string> v;
    // A directive runs from its percent sign to the next ASCII letter or percent sign, so "%5d"
    // and "%%" come out whole. Whatever stands between is kept, spaces too: the text "20 % des"
    // gives "% d".
    for (const char *p = strchr(texte, '%'); p; p = strchr(p, '%')) {
        const char *fin = p + 1;
        while (*fin && !g_ascii_isalpha(*fin) && *fin != '%')
            fin++;
        // When the text ends before a letter, fin stays on the terminating null: the unfinished
        // piece is still recorded, and the next strchr finds nothing.
        if (*fin) fin++;
        v.emplace_back(p, fin);
        // The search resumes after the closing character, or the second sign of "%%" would be read
        // as the start of another directive.
        p = fin;
    }
    return v;
}

// The keys that hold directives; every other key holds none.
const std::map<std::string, std::vector<std::string>> AVEC_DIRECTIVES = {
    {"%d nouveaux projets correspondent à votre activité.", {"%d"}},
    {"%d clients ont signé vos devis.", {"%d"}},
    {"%s a signé votre devis — %s", {"%s", "%s"}},
    {"%s : %s", {"%s", "%s"}},
    {"Le fichier %s n’est plus là : choisissez-le à nouveau.", {"%s"}},
    {"%d devis sont à corriger.", {"%d"}},
    {"Votre devis pour %s : %s", {"%s", "%s"}},
    {"%d devis ont été examinés par votre conseiller.", {"%d"}},
    {"Appeler %s", {"%s"}},
    {"Écrire à %s", {"%s"}},
    {"Exporter le contact de %s", {"%s"}},
};

// Column 0 is both the French text and the lookup key, so each row is compared with its own first
// column.
TEST(Textes, TableComplete) {
    std::set<std::string> cles;
    for (int i = 0; i < NB_TEXTES; i++) {
        const char *cle = TEXTES[i].t[0];
        SCOPED_TRACE(testing::Message() << "row " << i << ": " << (cle ? cle : "(null)"));
        for (int l = 0; l < NB_LANGUES; l++) {
            const char *texte = TEXTES[i].t[l];
            // Fatal, unlike the checks after it: strstr and directives would read through a null
            // pointer. As column 0 comes first, this also guards the uses of cle below the loop.
            ASSERT_NE(texte, nullptr) << LANGUES[l].code;
            EXPECT_STRNE(texte, "") << LANGUES[l].code;
            EXPECT_EQ(strstr(texte, "TODO"), nullptr) << LANGUES[l].code << ": " << texte;
            EXPECT_TRUE(g_utf8_validate(texte, -1, nullptr)) << LANGUES[l].code;
            // Same directives in the same order: the arguments are passed by position, so a
            // translation that swapped "%s" and "%d" would make printf read the wrong type.
            EXPECT_EQ(directives(texte), directives(cle)) << LANGUES[l].code << ": " << texte;
        }
        auto attendu = AVEC_DIRECTIVES.find(cle);
        // A key missing from AVEC_DIRECTIVES must hold no directive, so a new key with "%d" fails
        // here until it is listed. A plain text that gains a percent sign is caught the same way.
        EXPECT_EQ(directives(cle),
                  attendu == AVEC_DIRECTIVES.end() ? std::vector<std::string>{} : attendu->second);
        // The lookup takes the first match: a second row with the same key would never be read.
        EXPECT_TRUE(cles.insert(cle).second) << "twice";
    }
}

TEST(Textes, LignesDonneesEnEntier) {
    const Texte attendu[] = {
        {{"%d nouveaux projets correspondent à votre activité.",
          "%d new projects match your business.", "Faaliyet alanınıza uygun %d yeni proje var.",
          "%d nuevos proyectos coinciden con su actividad.",
          "عدد المشاريع الجديدة المطابقة لنشاطك: %d"}},
        {{"Nouvelle version disponible :", "New version available:", "Yeni sürüm mevcut:",
          "Nueva versión disponible:", "إصدار جديد متاح:"}},
        {{"Votre session a expiré, reconnectez-vous.",
          "Your session has expired, please log in again.",
          "Oturumunuzun süresi doldu, tekrar giriş yapın.",
          "Su sesión ha caducado, vuelva a iniciar sesión.",
          "انتهت جلستك، يرجى تسجيل الدخول مجددًا."}},
    };
    for (const Texte &ligne : attendu) {
        // Starts at 1 because column 0 is the key passed to T.
        for (int l = 1; l < NB_LANGUES; l++) {
            i18n_set(LANGUES[l].code);
            EXPECT_STREQ(T(ligne.t[0]), ligne.t[l]) << LANGUES[l].code;
        }
    }
}

// The program writes a date or a time after these with one space: Turkish and Arabic end
// such a label with a colon.
TEST(Textes, LibellesAvantUneDateOuUneHeure) {
    for (const char *cle : {"Reçu le", "Signé le", "Mis à jour à"}) {
        for (const char *code : {"tr", "ar"}) {
            i18n_set(code);
            std::string_view texte = T(cle);
            EXPECT_TRUE(texte.ends_with(':')) << code << ": " << texte;
        }
    }
}

// A caption and its value: French puts a space before the colon, the other languages none,
// and the value is isolated in all of them.
TEST(Textes, SeparateurDUneLegendeEtDeSaValeur) {
    // U+2068 opens a directional isolate and U+2069 closes it, so a left-to-right value such as "5
    // jours" does not disturb the order of the Arabic text around it.
    const char *attendus[NB_LANGUES] = {
        "Durée : \u20685 jours\u2069", "Job duration: \u20685 jours\u2069",
        "İş süresi: \u20685 jours\u2069", "Duración de los trabajos: \u20685 jours\u2069",
        "مدة الأعمال: \u20685 jours\u2069"};
    for (int l = 0; l < NB_LANGUES; l++) {
        i18n_set(LANGUES[l].code);
        // In French, T would hand back its key, "Durée des travaux"; the short literal stands in
        // for it, which is why the first expected caption begins with "Durée". The result is a new
        // string that the caller frees.
        g_autofree char *texte = i18n_legende(l ? T("Durée des travaux") : "Durée", "5 jours");
        EXPECT_STREQ(texte, attendus[l]) << LANGUES[l].code;
    }
    i18n_set("en");
    // A null value still gives the caption, its colon and an empty pair of isolates, not a null
    // result.
    g_autofree char *vide = i18n_legende(T("Démarrage"), nullptr);
    EXPECT_STREQ(vide, "Start: \u2068\u2069");
    // Unlike i18n_legende, this adds no colon of its own: the label, one space, then the isolated
    // value.
    g_autofree char *suivi = i18n_suivi(T("Reçu le"), "12/05");
    EXPECT_STREQ(suivi, "Received on \u206812/05\u2069");
}

// Only French writes a space before a colon: no other column of the table may.
TEST(Textes, PasDEspaceAvantLesDeuxPointsHorsDuFrancais) {
    for (const Texte &ligne : TEXTES)
        for (int l = 1; l < NB_LANGUES; l++)
            EXPECT_EQ(std::string_view(ligne.t[l]).find(" :"), std::string_view::npos)
                << LANGUES[l].code << ": " << ligne.t[l];
}

// fr in a given language, whatever the current one; out of the table, fr itself.
TEST(Traduction, DansUneLangueDonnee) {
    // Turkish is current while Spanish (3) and French (0) are asked for, so an answer that
    // followed the current language would fail.
    i18n_set("tr");
    EXPECT_STREQ(i18n_texte(3, "Lieu"), "Ubicación");
    EXPECT_STREQ(i18n_texte(0, "Lieu"), "Lieu");
    static const char inconnu[] = "Absent";
    // Both sides are char pointers, so this compares addresses: an unknown text must come back as
    // the very pointer passed in, not as an equal copy.
    EXPECT_EQ(i18n_texte(4, inconnu), inconnu);
    EXPECT_EQ(i18n_texte(NB_LANGUES, "Lieu"), std::string_view("Lieu"));
    // The translations come in the order of the language columns, French first.
    EXPECT_EQ(i18n_traductions("Démarrage possible"),
              (std::vector<std::string>{"Démarrage possible", "Earliest start", "Başlangıç zamanı",
                                        "Posible fecha de inicio", "أقرب موعد للبدء"}));
}

// The glossary's own rows first: a term without a form in some language checks nothing.
TEST(Textes, VocabulaireDuGlossaire) {
    std::vector<Terme> glossaire = glossaire_lire(CORVANE_GLOSSAIRE);
    // Without this, an unread or empty glossary would make both loops below pass without checking
    // anything.
    ASSERT_FALSE(glossaire.empty()) << CORVANE_GLOSSAIRE;
    for (const Terme &t : glossaire)
        for (int l = 0; l < NB_LANGUES; l++)
            EXPECT_FALSE(t.formes[l].empty())
                << LANGUES[l].code << " after " << (t.formes[0].empty() ? "" : t.formes[0][0]);
    for (const Texte &ligne : TEXTES) {
        std::array<std::string_view, 5> textes;
        // A string_view cannot be built from a null pointer, so a missing translation becomes an
        // empty text here; TableComplete is the test that reports it.
        for (int l = 0; l < NB_LANGUES; l++)
            textes[l] = ligne.t[l] ? ligne.t[l] : "";
        // Each fault is a separate, non-fatal failure, so one run lists them for the whole table.
        for (const std::string &faute : hors_glossaire(glossaire, textes))
            ADD_FAILURE() << ligne.t[0] << "\n  " << faute;
    }
}

// The first lookup needs a process in which no i18n_set has run yet: the chosen language is global
// and nothing resets it between tests.
TEST(Traduction, Recherche) {
    // Named static arrays give the keys a known address, so that EXPECT_EQ can tell the argument
    // itself from another string with the same letters.
    static const char inconnu[] = "Texte absent de la table";
    static const char actualiser[] = "Actualiser";
    EXPECT_EQ(T(actualiser), actualiser); // French before any i18n_set
    i18n_set("fr");
    EXPECT_EQ(T(actualiser), actualiser);
    EXPECT_EQ(T(inconnu), inconnu);
    EXPECT_EQ(T(nullptr), nullptr);

    i18n_set("en");
    EXPECT_STREQ(T(actualiser), "Refresh");
    EXPECT_EQ(T(inconnu), inconnu);
    EXPECT_EQ(T(nullptr), nullptr);
    EXPECT_STREQ(T("Appels d’offres"), "Job requests");
    // Typed with the straight apostrophe, where the table's key has the curly one. The lookup
    // matches exactly, so this text is unknown and comes back untranslated.
    static const char droite[] = "Appels d'offres";
    EXPECT_EQ(T(droite), droite);
    EXPECT_STREQ(T("Correction demandée :"), "Correction requested:");
    EXPECT_STREQ(T("Montant TTC (€)"), "Amount incl. VAT (€)");

    // The translation itself serves as the format string, which is why TableComplete holds every
    // column to the key's directives.
    g_autofree char *notification =
        g_strdup_printf(T("%d nouveaux projets correspondent à votre activité."), 3);
    EXPECT_STREQ(notification, "3 new projects match your business.");
    g_autofree char *signe =
        g_strdup_printf(T("%s a signé votre devis — %s"), "Claire Fontaine", "Lyon 7e");
    EXPECT_STREQ(signe, "Claire Fontaine has signed your quote — Lyon 7e");

    // Worded so that any count reads right, 2 and 11 too.
    i18n_set("ar");
    g_autofree char *signes = g_strdup_printf(T("%d clients ont signé vos devis."), 11);
    EXPECT_STREQ(signes, "عدد العملاء الذين وقّعوا عروض أسعارك: 11");
}

TEST(Langues, Choix) {
    // Codes match whole and in lower case: "english" does not select "en". A null, empty or
    // unknown code selects French.
    const struct {
        const char *code;
        const char *choisi;
        int rtl;
    } cas[] = {
        {"en", "en", 0},    {"tr", "tr", 0},    {"es", "es", 0},      {"ar", "ar", 1},
        {"fr", "fr", 0},    {nullptr, "fr", 0}, {"de", "fr", 0},      {"FR", "fr", 0},
        {"fr_FR", "fr", 0}, {"", "fr", 0},      {"english", "fr", 0},
    };
    for (const auto &c : cas) {
        // Starting from Arabic shows that an unknown code really goes back to French and clears
        // the right-to-left flag, where a call that was merely ignored would leave "ar" and 1.
        i18n_set("ar"); // every case starts from another language
        i18n_set(c.code);
        EXPECT_STREQ(i18n_code(), c.choisi) << (c.code ? c.code : "(null)");
        EXPECT_EQ(i18n_rtl(), c.rtl) << (c.code ? c.code : "(null)");
    }
}

// GLib recomputes its language list when the environment has changed since the last call.
TEST(Langues, DetectionDepuisLEnvironnement) {
    // LANGUAGE is a list in order of preference and outranks the other variables. In
    // "de_DE:es_ES:C" German is not offered, so Spanish wins; "pt_BR:de" offers nothing known and
    // gives French, even though LANG names Spanish. An empty LANGUAGE counts as unset, which lets
    // LC_ALL choose Turkish.
    const struct {
        const char *language, *lc_all, *lang;
        const char *attendu;
    } cas[] = {
        {"de_DE:es_ES:C", "C.UTF-8", nullptr, "es"}, {nullptr, "C", nullptr, "fr"},
        {nullptr, "en_GB.UTF-8", nullptr, "en"},     {"", "tr_TR.UTF-8", nullptr, "tr"},
        {nullptr, nullptr, "ar_MA.UTF-8", "ar"},     {"pt_BR:de", nullptr, "es_ES", "fr"},
        {"fr_BE", nullptr, "en_US", "fr"},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(testing::Message()
                     << (c.language ? c.language : "-") << " / " << (c.lc_all ? c.lc_all : "-")
                     << " / " << (c.lang ? c.lang : "-"));
        const std::pair<const char *, const char *> variables[] = {
            {"LANGUAGE", c.language}, {"LC_ALL", c.lc_all}, {"LANG", c.lang}};
        for (const auto &[nom, valeur] : variables) {
            // Null means unset, not empty: the variable is removed so that neither the previous
            // case nor the caller's environment shows through.
            if (valeur)
                g_setenv(nom, valeur, TRUE);
            else
                g_unsetenv(nom);
        }
        // LC_MESSAGES ranks above LANG, so a value inherited from the shell would decide the case
        // that sets LANG alone.
        g_unsetenv("LC_MESSAGES");
        EXPECT_STREQ(i18n_detecter(), c.attendu);
    }
}

} // namespace
