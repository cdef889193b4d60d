// What an answer wants a list to show, row by row: keys that tell equal rows apart without
// writing elements out, the state rows, and cards built after the answer is gone.
#include "pages/liste.h"

#include "kit/kit.h"

#include <cstring>
#include <memory>

namespace {

// Two 64-bit sums over a walk of the tree, eight bytes at a step: what the element holds,
// with its types and lengths, so that no two elements that differ in anything a card shows
// share a key, without writing each element out as text (the better part of a refresh of
// thousands of cards).
struct Empreinte {
    guint64 a = 0xcbf29ce484222325ULL, b = 0x84222325cbf29ce4ULL;

    void nombre(guint64 v) {
        a = (a ^ v) * 0x100000001b3ULL;
        a ^= a >> 32;
        b = (b + v) * 0x9e3779b97f4a7c15ULL;
        b ^= b >> 29;
    }
    void octets(const void *p, size_t n) {
        const auto *o = static_cast<const guint8 *>(p);
        for (; n >= 8; n -= 8, o += 8) {
            guint64 v;
            memcpy(&v, o, 8);
            nombre(v);
        }
        guint64 reste = 0;
        memcpy(&reste, o, n);
        nombre(reste);
    }
    void texte(const char *t) {
        size_t n = t ? strlen(t) : 0;
        nombre(n);
        octets(t, n);
    }

    void noeud(JsonNode *n) {
        if (!n || JSON_NODE_HOLDS_NULL(n)) return nombre(0);
        if (JSON_NODE_HOLDS_OBJECT(n)) {
            JsonObject *o = json_node_get_object(n);
            nombre(1);
            nombre(json_object_get_size(o));
            JsonObjectIter it;
            const char *nom;
            JsonNode *v;
            json_object_iter_init_ordered(&it, o);
            while (json_object_iter_next_ordered(&it, &nom, &v)) {
                texte(nom);
                noeud(v);
            }
            return;
        }
        if (JSON_NODE_HOLDS_ARRAY(n)) {
            JsonArray *t = json_node_get_array(n);
            guint k = json_array_get_length(t);
            nombre(2);
            nombre(k);
            for (guint i = 0; i < k; i++)
                noeud(json_array_get_element(t, i));
            return;
        }
        switch (json_node_get_value_type(n)) {
        case G_TYPE_INT64:
            nombre(3);
            nombre(static_cast<guint64>(json_node_get_int(n)));
            return;
        case G_TYPE_DOUBLE: {
            double d = json_node_get_double(n);
            nombre(4);
            octets(&d, sizeof d);
            return;
        }
        case G_TYPE_BOOLEAN:
            nombre(json_node_get_boolean(n) ? 6 : 5);
            return;
        default:
            nombre(7);
            texte(json_node_get_string(n));
        }
    }
};

} // namespace

std::string cle_carte(JsonNode *element, const char *contexte) {
    Empreinte e;
    e.noeud(element);
    char somme[40];
    snprintf(somme, sizeof somme, ":%016" G_GINT64_MODIFIER "x%016" G_GINT64_MODIFIER "x", e.a,
             e.b);
    std::string cle = "carte:";
    cle += contexte;
    cle += somme;
    return cle;
}

Voulue voulue_etat(const char *icone, const char *titre, const char *texte) {
    std::string cle = "etat:";
    for (const char *t : {icone, titre, texte}) {
        cle += t ? t : "";
        cle += '\x1f';
    }
    std::string i = icone, ti = titre ? titre : "", te = texte ? texte : "";
    std::string nom = te.empty() ? ti : ti + ". " + te;
    return {std::move(cle),
            [i, ti, te] { return etat_vide_boite(i.c_str(), ti.c_str(), te.c_str()); },
            std::move(nom)};
}

std::function<GtkWidget *()> fabrique_de(JsonNode *element,
                                         std::function<GtkWidget *(JsonObject *)> carte) {
    // The answer is gone by the time a row far down is built: the row keeps its element.
    std::shared_ptr<JsonNode> e(element ? json_node_ref(element) : nullptr, [](JsonNode *n) {
        if (n) json_node_unref(n);
    });
    return [e, carte] {
        return carte(e && JSON_NODE_HOLDS_OBJECT(e.get()) ? json_node_get_object(e.get())
                                                          : nullptr);
    };
}
