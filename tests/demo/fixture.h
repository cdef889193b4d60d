// A demo service started in this process on a free port of 127.0.0.1, and a libcurl client
// that talks to it the way the program does.
#pragma once

#include "demo.h"

#include <curl/curl.h>
#include <gtest/gtest.h>
#include <json-glib/json-glib.h>

#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

G_DEFINE_AUTOPTR_CLEANUP_FUNC(CURL, curl_easy_cleanup)
G_DEFINE_AUTOPTR_CLEANUP_FUNC(curl_mime, curl_mime_free)
G_DEFINE_AUTOPTR_CLEANUP_FUNC(curl_slist, curl_slist_free_all)

inline constexpr const char *EMAIL = "artisan@example.com";
inline constexpr const char *EMAIL_EN_VERIFICATION = "verification@example.com";
inline constexpr const char *MDP = "demo1234";

struct Reponse {
    long status = 0; // 0: the transfer failed
    std::string corps;
    std::shared_ptr<JsonNode> racine;

    JsonObject *objet() const; // the root object, or null
    // A string member of obj (the root by default); "" when absent or not a string.
    std::string chaine(const char *nom, JsonObject *obj = nullptr) const;
    std::vector<std::string> champs_en_erreur() const; // the names in "errors", in order
    std::string erreur(const char *champ) const;       // first text of errors[champ]
};

// The parts of a quote upload; no "pdf" part when pdf is empty.
struct Formulaire {
    std::string montant_ttc = "4850";
    std::string demarrage = "Sous 2 semaines";
    std::string duree = "5 jours";
    std::string message = "Fourniture et pose comprises.";
    std::optional<std::string> pdf;
};

// The string of a JSON object's member, "" when absent or not a string.
std::string membre(JsonObject *o, const char *nom);
JsonArray *tableau(JsonObject *o, const char *nom);
// The job request with this id in an answer of /offres, or null.
JsonObject *offre_de(const Reponse &r, gint64 id);
// The quotes of an answer of /devis about this job request.
std::vector<JsonObject *> devis_de(const Reponse &r, gint64 offre_id);
// A PDF of exactly n bytes.
std::string pdf_factice(size_t n);
void supprimer_dossier(const std::string &chemin);

class ServiceTest : public ::testing::Test {
  protected:
    DemoOptions options; // change before the first request, or call demarrer() yourself
    Demo *demo = nullptr;
    std::string dossier;
    int port = 0;

    void SetUp() override;
    void TearDown() override;
    void demarrer();
    std::string base() const;

    // headers: whole header lines, e.g. "Authorization: Bearer x".
    Reponse requete(const char *methode, const std::string &chemin,
                    const std::vector<std::string> &entetes, const std::string *json,
                    const Formulaire *formulaire);
    Reponse get(const std::string &chemin, const std::string &jeton = "",
                const std::string &langue = "");
    Reponse post(const std::string &chemin, const std::string &json, const std::string &jeton = "",
                 const std::string &langue = "");
    Reponse envoyer_devis(gint64 id, const Formulaire &f, const std::string &jeton,
                          const std::string &langue = "");
    Reponse decliner(gint64 id, const std::string &jeton, const std::string &langue = "");
    Reponse login(const std::string &email, const std::string &mdp, const std::string &langue = "");
    std::string connecter(const char *email = EMAIL);

  private:
    std::unique_ptr<httplib::Server> serveur;
    std::thread fil;
};
