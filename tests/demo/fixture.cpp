/*
 * Runs the demo service on a background thread of the test process and sends it real HTTP requests
 * through libcurl, turning each answer into a Reponse. The request helpers end in requete, which
 * starts the server on first use, so options must be settled before that. A body is kept as text
 * and, when it parses, as a JSON tree shared between copies of the Reponse. The JsonObject
 * pointers given by the lookup functions point into that tree and last only while some Reponse
 * holds it. Shutdown goes from server to thread to demo to folder.
 */
#include "fixture.h"

#include <glib/gstdio.h>

JsonObject *Reponse::objet() const {
    return racine && JSON_NODE_HOLDS_OBJECT(racine.get()) ? json_node_get_object(racine.get())
                                                          : nullptr;
}

std::string membre(JsonObject *o, const char *nom) {
    JsonNode *n = o ? json_object_get_member(o, nom) : nullptr;
    // The type is tested first because json_node_get_string gives null for a value that is not a
    // string, and a std::string cannot be built from null. A member holding the number 4850
    // therefore reads as "", not "4850".
    if (!n || !JSON_NODE_HOLDS_VALUE(n) || json_node_get_value_type(n) != G_TYPE_STRING) return "";
    return json_node_get_string(n);
}

JsonArray *tableau(JsonObject *o, const char *nom) {
    JsonNode *n = o ? json_object_get_member(o, nom) : nullptr;
    return n && JSON_NODE_HOLDS_ARRAY(n) ? json_node_get_array(n) : nullptr;
}

std::string Reponse::chaine(const char *nom, JsonObject *obj) const {
    return membre(obj ? obj : objet(), nom);
}

std::vector<std::string> Reponse::champs_en_erreur() const {
    std::vector<std::string> r;
    JsonObject *o = objet();
    JsonNode *n = o ? json_object_get_member(o, "errors") : nullptr;
    if (!n || !JSON_NODE_HOLDS_OBJECT(n)) return r;
    // The list cells belong to the caller but the names belong to the JSON object: each name is
    // copied into r, then only the cells are freed.
    GList *noms = json_object_get_members(json_node_get_object(n));
    for (GList *l = noms; l; l = l->next)
        r.emplace_back(static_cast<const char *>(l->data));
    g_list_free(noms);
    return r;
}

std::string Reponse::erreur(const char *champ) const {
    JsonObject *o = objet();
    JsonNode *n = o ? json_object_get_member(o, "errors") : nullptr;
    if (!n || !JSON_NODE_HOLDS_OBJECT(n)) return "";
    JsonArray *a = tableau(json_node_get_object(n), champ);
    // A field listed with an empty array counts as having no error; the length is checked before
    // element 0 is read.
    if (!a || json_array_get_length(a) == 0) return "";
    JsonNode *premier = json_array_get_element(a, 0);
    return JSON_NODE_HOLDS_VALUE(premier) && json_node_get_value_type(premier) == G_TYPE_STRING
               ? json_node_get_string(premier)
               : "";
}

JsonObject *offre_de(const Reponse &r, gint64 id) {
    JsonArray *a = tableau(r.objet(), "offres");
    for (guint i = 0; a && i < json_array_get_length(a); i++) {
        JsonObject *o = json_array_get_object_element(a, i);
        // An element without an id reads as -1, so it cannot match any id other than -1.
        if (o && json_object_get_int_member_with_default(o, "id", -1) == id) return o;
    }
    return nullptr;
}

// The pointers are borrowed from r. Keep the Reponse in a variable for as long as the vector is
// used; passing a temporary leaves them dangling after the statement.
std::vector<JsonObject *> devis_de(const Reponse &r, gint64 offre_id) {
    std::vector<JsonObject *> v;
    JsonArray *a = tableau(r.objet(), "devis");
    for (guint i = 0; a && i < json_array_get_length(a); i++) {
        JsonObject *o = json_array_get_object_element(a, i);
        if (o && json_object_get_int_member_with_default(o, "offre_id", -1) == offre_id)
            v.push_back(o);
    }
    return v;
}

std::string pdf_factice(size_t n) {
    std::string s = "%PDF-1.4\n%\xe2\xe3\xcf\xd3\n";
    // resize pads or cuts to reach n. The header is 15 bytes, so n = 100 gives it plus 85 'x',
    // while n = 5 leaves just "%PDF-".
    s.resize(n, 'x');
    return s;
}

void supprimer_dossier(const std::string &chemin) {
    if (GDir *d = g_dir_open(chemin.c_str(), 0, nullptr)) {
        while (const char *nom = g_dir_read_name(d)) {
            g_autofree char *enfant = g_build_filename(chemin.c_str(), nom, nullptr);
            // G_FILE_TEST_IS_DIR follows symbolic links, so the second test is needed: a link to a
            // folder is removed as a link and its target is left alone.
            if (g_file_test(enfant, G_FILE_TEST_IS_DIR) &&
                !g_file_test(enfant, G_FILE_TEST_IS_SYMLINK))
                supprimer_dossier(enfant);
            else
                g_remove(enfant);
        }
        g_dir_close(d);
    }
    // g_rmdir removes only an empty folder, so it comes after the children are gone.
    g_rmdir(chemin.c_str());
}

void ServiceTest::SetUp() {
    g_autofree char *d = g_dir_make_tmp("corvane-demo-XXXXXX", nullptr);
    ASSERT_NE(d, nullptr);
    dossier = d;
    options.dossier = dossier;
    // Nothing arrives on its own unless a test asks for it.
    options.intervalle_offres = 0;
}

void ServiceTest::TearDown() {
    if (serveur) {
        // stop() makes listen_after_bind return, which lets join() finish. The join must precede
        // demo_liberer, since handlers on that thread work with the demo. Without any request
        // there is no server and nothing to join.
        serveur->stop();
        fil.join();
    }
    demo_liberer(demo);
    supprimer_dossier(dossier);
}

void ServiceTest::demarrer() {
    // requete calls this each time; only the first call builds anything, and that is when options
    // is handed to the demo.
    if (serveur) return;
    demo = demo_nouveau(options);
    serveur = demo_serveur("", "");
    demo_installer(demo, *serveur);
    // Binding is done here rather than in the thread, so port is already known to base() when this
    // returns. The handlers are installed before listening begins.
    port = serveur->bind_to_any_port("127.0.0.1");
    ASSERT_GT(port, 0);
    fil = std::thread([this] { serveur->listen_after_bind(); });
}

std::string ServiceTest::base() const {
    return "http://127.0.0.1:" + std::to_string(port) + "/api/v1";
}

static size_t recevoir(char *donnees, size_t taille, size_t n, void *corps) {
    static_cast<std::string *>(corps)->append(donnees, taille * n);
    // libcurl may deliver a body in several pieces, hence the append. Returning any count other
    // than the one received would make it abort the transfer.
    return taille * n;
}

Reponse ServiceTest::requete(const char *methode, const std::string &chemin,
                             const std::vector<std::string> &entetes, const std::string *json,
                             const Formulaire *formulaire) {
    demarrer();
    Reponse r;
    g_autoptr(CURL) c = curl_easy_init();
    g_autoptr(curl_slist) liste = curl_slist_append(nullptr, "Accept: application/json");
    for (const std::string &e : entetes)
        liste = curl_slist_append(liste, e.c_str());
    if (json) liste = curl_slist_append(liste, "Content-Type: application/json");
    std::string url = base() + chemin;
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    // libcurl keeps a pointer to this list instead of copying it, so the list must live until
    // curl_easy_perform is done.
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, liste);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, recevoir);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &r.corps);
    // Keeps libcurl from using signals for its timeouts, which matters in a process with several
    // threads.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_TIMEOUT, 60L);
    // This changes only the verb sent. The body comes from POSTFIELDS or MIMEPOST below, and a GET
    // sets neither.
    curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, methode);
    g_autoptr(curl_mime) mime = nullptr;
    if (json) {
        // The text is not copied and its length is found with strlen, so json must outlive the
        // transfer and hold no NUL byte.
        curl_easy_setopt(c, CURLOPT_POSTFIELDS, json->c_str());
    } else if (formulaire) {
        // The same parts as the program's upload.
        mime = curl_mime_init(c);
        auto texte = [&](const char *nom, const std::string &valeur) {
            curl_mimepart *p = curl_mime_addpart(mime);
            curl_mime_name(p, nom);
            curl_mime_data(p, valeur.data(), valeur.size());
        };
        texte("montant_ttc", formulaire->montant_ttc);
        texte("demarrage", formulaire->demarrage);
        texte("duree", formulaire->duree);
        texte("message", formulaire->message);
        // Only an unset optional drops the part; an empty string still sends a "pdf" part of zero
        // bytes.
        if (formulaire->pdf) {
            curl_mimepart *p = curl_mime_addpart(mime);
            curl_mime_name(p, "pdf");
            curl_mime_data(p, formulaire->pdf->data(), formulaire->pdf->size());
            curl_mime_filename(p, "devis.pdf");
            curl_mime_type(p, "application/pdf");
        }
        curl_easy_setopt(c, CURLOPT_MIMEPOST, mime);
    }
    // On a failed transfer status stays 0 and racine null, so the lookups give "" or null. corps
    // may hold a partial body.
    if (curl_easy_perform(c) != CURLE_OK) return r;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &r.status);
    g_autoptr(JsonParser) p = json_parser_new();
    // A body that is not JSON is no failure: racine stays null and corps keeps the text. The root
    // is copied because the parser owns it and is freed on return.
    if (json_parser_load_from_data(p, r.corps.data(), static_cast<gssize>(r.corps.size()),
                                   nullptr) &&
        json_parser_get_root(p))
        r.racine.reset(json_node_copy(json_parser_get_root(p)), json_node_unref);
    return r;
}

static std::vector<std::string> entetes(const std::string &jeton, const std::string &langue) {
    std::vector<std::string> e;
    // An empty value leaves the header out altogether, which is how tests send a request with no
    // language or no session.
    if (!langue.empty()) e.push_back("X-Locale: " + langue);
    if (!jeton.empty()) e.push_back("Authorization: Bearer " + jeton);
    return e;
}

Reponse ServiceTest::get(const std::string &chemin, const std::string &jeton,
                         const std::string &langue) {
    return requete("GET", chemin, entetes(jeton, langue), nullptr, nullptr);
}

Reponse ServiceTest::post(const std::string &chemin, const std::string &json,
                          const std::string &jeton, const std::string &langue) {
    return requete("POST", chemin, entetes(jeton, langue), &json, nullptr);
}

Reponse ServiceTest::envoyer_devis(gint64 id, const Formulaire &f, const std::string &jeton,
                                   const std::string &langue) {
    return requete("POST", "/offres/" + std::to_string(id) + "/devis", entetes(jeton, langue),
                   nullptr, &f);
}

Reponse ServiceTest::decliner(gint64 id, const std::string &jeton, const std::string &langue) {
    return post("/offres/" + std::to_string(id) + "/decliner", "{}", jeton, langue);
}

Reponse ServiceTest::login(const std::string &email, const std::string &mdp,
                           const std::string &langue) {
    // The builder escapes the values, so a password such as a"b still gives valid JSON.
    g_autoptr(JsonBuilder) b = json_builder_new();
    json_builder_begin_object(b);
    json_builder_set_member_name(b, "email");
    json_builder_add_string_value(b, email.c_str());
    json_builder_set_member_name(b, "password");
    json_builder_add_string_value(b, mdp.c_str());
    json_builder_set_member_name(b, "appareil");
    json_builder_add_string_value(b, "Corvane.me Pro 2.0.0 — test");
    json_builder_end_object(b);
    g_autoptr(JsonNode) n = json_builder_get_root(b);
    g_autofree char *corps = json_to_string(n, FALSE);
    return post("/login", corps, "", langue);
}

std::string ServiceTest::connecter(const char *email) {
    Reponse r = login(email, MDP);
    // ASSERT_ macros return void and cannot be used in a function that returns a string. After a
    // failed login the test goes on with an empty token, so its later requests carry no
    // Authorization header.
    EXPECT_EQ(r.status, 200) << r.corps;
    std::string jeton = r.chaine("token");
    EXPECT_FALSE(jeton.empty());
    return jeton;
}
