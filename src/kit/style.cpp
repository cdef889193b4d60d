#include "kit/style.h"

#include <gtk/gtk.h>

// The rules follow one another with no separator and no line break.
const char STYLE_CSS[] =
    "window, .contenu { background-color: #F3F5F7; }"
    ".sidebar { background-color: #0F2A44; padding: 22px 16px; }"
    ".sidebar label { color: #E2E8F0; }"
    ".sidebar image { color: #94A3B8; }"
    ".marque { font-size: 19px; font-weight: 800; color: #FFFFFF; }"
    ".logo { background-color: #C2410C; border-radius: 10px; min-width: 38px; min-height: 38px; }"
    ".logo image { color: #FFFFFF; }"
    ".tag-pro { background-color: #C2410C; color: #FFFFFF; border-radius: 6px; padding: 1px 7px; "
    "font-size: 10px; font-weight: 800; }"
    ".nav { background-image: none; background-color: transparent; border: none; box-shadow: none; "
    "border-radius: 10px; padding: 11px 12px; }"
    ".nav:hover { background-color: rgba(255,255,255,0.07); }"
    ".nav.actif { background-color: #C2410C; }"
    ".nav.actif label, .nav.actif image { color: #FFFFFF; }"
    ".nav label { font-weight: 600; font-size: 14px; }"
    ".compteur { background-color: rgba(255,255,255,0.18); color: #FFFFFF; border-radius: 999px; "
    "padding: 1px 8px; font-size: 11px; font-weight: 800; }"
    ".profil { background-color: rgba(255,255,255,0.06); border-radius: 12px; padding: 14px; }"
    ".profil-nom { font-weight: 800; font-size: 14px; color: #FFFFFF; }"
    ".profil-statut { color: #86EFAC; font-size: 12px; font-weight: 700; }"
    ".lien-side { background-image: none; background-color: transparent; border: none; box-shadow: "
    "none; padding: 8px 10px; border-radius: 8px; }"
    ".lien-side:hover { background-color: rgba(255,255,255,0.07); }"
    ".lien-side label { color: #CBD5E1; font-weight: 600; }"
    ".version { color: #64748B; font-size: 11px; }"
    ".entete { padding: 26px 30px 10px 30px; }"
    ".titre-page { font-size: 26px; font-weight: 800; color: #111827; }"
    ".sous-titre { color: #4B5563; font-size: 14px; }"
    ".maj { color: #6B7280; font-size: 12px; }"
    ".liste { background-color: transparent; padding: 0 22px 22px 22px; }"
    ".liste row { background-color: transparent; padding: 6px 8px; }"
    ".carte { background-color: #FFFFFF; border: 1px solid #E2E6EB; border-radius: 14px; padding: "
    "18px 20px; box-shadow: 0 1px 2px rgba(17,24,39,0.04); }"
    ".carte-signee { border-left: 4px solid #15803D; }"
    ".description { color: #374151; font-size: 14px; }"
    ".meta { color: #4B5563; font-size: 13px; }"
    ".carte image { color: #9A3412; }"
    ".montant { font-size: 22px; font-weight: 800; color: #111827; }"
    ".champ { font-weight: 700; color: #111827; font-size: 13px; }"
    ".discret { color: #6B7280; font-size: 13px; }"
    ".erreur { color: #B91C1C; font-weight: 600; }"
    ".pill { border-radius: 999px; padding: 3px 10px; font-size: 12px; font-weight: 700; }"
    ".pill-chip { background-color: #FFF1E8; color: #9A3412; }"
    ".pill-neutre { background-color: #EEF1F4; color: #374151; }"
    ".pill-ok { background-color: #DCFCE7; color: #14532D; }"
    ".pill-alerte { background-color: #FEE2E2; color: #991B1B; }"
    ".pill-attente { background-color: #FEF3C7; color: #92400E; }"
    ".banniere-alerte { background-color: #FEF2F2; border: 1px solid #FECACA; border-radius: 10px; "
    "padding: 10px 12px; color: #991B1B; }"
    ".banniere-alerte image { color: #B91C1C; }"
    ".vide { padding: 48px 20px; }"
    ".vide-icone { color: #CBD2DA; }"
    ".vide-titre { font-size: 18px; font-weight: 700; color: #111827; }"
    ".btn-primaire { background-image: none; background-color: #C2410C; border: none; "
    "border-radius: 9px; padding: 8px 16px; box-shadow: none; }"
    ".btn-primaire label, .btn-primaire image { color: #FFFFFF; font-weight: 700; }"
    ".btn-primaire:hover { background-color: #9A3412; }"
    ".btn-primaire:disabled { background-color: #E5E7EB; }"
    ".btn-primaire:disabled label { color: #6B7280; }"
    ".btn-secondaire { background-image: none; background-color: #FFFFFF; border: 1px solid "
    "#CBD2DA; border-radius: 9px; padding: 8px 16px; box-shadow: none; }"
    ".btn-secondaire label, .btn-secondaire image { color: #111827; font-weight: 600; }"
    ".btn-secondaire:hover { background-color: #F3F5F7; }"
    "entry { border-radius: 9px; padding: 8px 10px; min-height: 22px; border: 1px solid #CBD2DA; "
    "background-color: #FFFFFF; color: #111827; }"
    "entry:focus { border-color: #C2410C; }"
    ".zone-texte { border: 1px solid #CBD2DA; border-radius: 9px; background-color: #FFFFFF; }"
    ".titre-dialogue { font-size: 20px; font-weight: 800; }"
    ".panneau-marque { background-image: linear-gradient(160deg, #C2410C 0%, #7C2D12 100%); "
    "padding: 48px; }"
    ".panneau-marque label { color: #FFFFFF; }"
    ".panneau-marque image { color: #FED7AA; }"
    ".grand-titre { font-size: 34px; font-weight: 800; }"
    ".texte-clair { color: #FFEDD5; font-size: 15px; }"
    ".carte-connexion { background-color: #FFFFFF; border: 1px solid #E2E6EB; border-radius: 16px; "
    "padding: 30px; box-shadow: 0 20px 40px -24px rgba(17,24,39,0.35); }"
    ".titre-connexion { font-size: 24px; font-weight: 800; color: #111827; }"
    ".bandeau { background-color: #0F2A44; padding: 10px 18px; }"
    ".bandeau label { color: #FFFFFF; font-weight: 600; }"
    ".bandeau image { color: #FDBA74; }"
    ".btn-fantome { background-image: none; background-color: transparent; border: 1px solid "
    "rgba(255,255,255,0.35); border-radius: 9px; padding: 8px 16px; box-shadow: none; }"
    ".btn-fantome:hover { background-color: rgba(255,255,255,0.08); }"
    ".btn-fantome label { color: #FFFFFF; font-weight: 600; }"
    ".toast { background-color: #111827; border-radius: 10px; padding: 12px 18px; margin: 18px; }"
    ".toast label { color: #FFFFFF; font-weight: 600; }"
    ".toast image { color: #86EFAC; }"
    "*:link, *:visited { color: #C2410C; }";

void style_installer() {
    static bool installe = false;
    if (installe) return;
    installe = true;
    GtkCssProvider *fournisseur = gtk_css_provider_new();
    gtk_css_provider_load_from_data(fournisseur, STYLE_CSS, -1, nullptr);
    gtk_style_context_add_provider_for_screen(gdk_screen_get_default(),
                                              GTK_STYLE_PROVIDER(fournisseur),
                                              GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    // The screen keeps the provider alive.
    g_object_unref(fournisseur);
    // A selectable text that the keyboard reaches is not selected whole: a screen reader
    // would say "selected" after it, and a click still selects what it drags over.
    g_object_set(gtk_settings_get_default(), "gtk-label-select-on-focus", FALSE, nullptr);
}
