// The texts the service words itself, in the client's five languages.
#include "interne.h"

#include <array>

namespace {

using Ligne = std::array<std::string_view, 5>; // fr, en, tr, es, ar

// The first column serves as the lookup key for texte, compared byte for byte, so rewording a
// French cell, or swapping its typographic ’ for a plain apostrophe, breaks the match with callers
// that still pass the old sentence. Literals that follow each other without a comma form one cell,
// as in the rows split over two source lines. A row given fewer than five cells still compiles and
// leaves its last columns empty, so a forgotten comma between two languages shifts the later ones
// without an error. MOTIF_SANS_PDF is the key of its row, so that sentence has one definition
// shared with its other users.
constexpr Ligne TEXTES[] = {
    {"En attente de validation", "Awaiting approval", "Onay bekleniyor", "Pendiente de validación",
     "في انتظار الاعتماد"},
    {"Validé, présenté au client", "Approved, shown to the client", "Onaylandı, müşteriye sunuldu",
     "Validado, presentado al cliente", "تم اعتماده وعُرض على العميل"},
    {"Signé par le client", "Signed by the client", "Müşteri tarafından imzalandı",
     "Firmado por el cliente", "وقّعه العميل"},
    {"À corriger", "Needs correcting", "Düzeltilmeli", "Por corregir", "يحتاج إلى تصحيح"},
    {"Refusé", "Rejected", "Reddedildi", "Rechazado", "مرفوض"},
    {"Non retenu", "Not selected", "Seçilmedi", "No seleccionado", "لم يقع عليه الاختيار"},
    {"Compte vérifié", "Verified account", "Doğrulanmış hesap", "Cuenta verificada",
     "حساب تم التحقق منه"},
    {"Vérification en cours", "Verification in progress", "Doğrulama sürüyor",
     "Verificación en curso", "جارٍ التحقق"},
    {"Vérification du SIRET et de l’attestation d’assurance en cours",
     "Verifying your SIRET number and insurance certificate",
     "SIRET numaranız ve sigorta belgeniz doğrulanıyor",
     "Verificando su número SIRET y su certificado de seguro",
     "جارٍ التحقق من رقم SIRET وشهادة التأمين"},
    {"Session expirée ou invalide, reconnectez-vous.",
     "Your session has expired or is not valid, please log in again.",
     "Oturumunuzun süresi doldu veya oturum geçersiz, lütfen tekrar giriş yapın.",
     "Sesión caducada o no válida, vuelva a iniciar sesión.",
     "الجلسة منتهية أو غير صالحة، يُرجى تسجيل الدخول من جديد."},
    {"Indiquez votre email.", "Enter your email address.", "E-posta adresinizi girin.",
     "Indique su correo electrónico.", "أدخل بريدك الإلكتروني."},
    {"Indiquez votre mot de passe.", "Enter your password.", "Şifrenizi girin.",
     "Indique su contraseña.", "أدخل كلمة المرور."},
    {"Email ou mot de passe incorrect.", "Incorrect email or password.",
     "E-posta veya şifre hatalı.", "Correo electrónico o contraseña incorrectos.",
     "البريد الإلكتروني أو كلمة المرور غير صحيحة."},
    {"Indiquez le montant TTC.", "Enter the amount including VAT.", "KDV dahil tutarı girin.",
     "Indique el importe con IVA.", "أدخل المبلغ شاملًا الضريبة."},
    {"Le montant TTC doit être un nombre positif, par exemple 4850 ou 4 850,50.",
     "The amount including VAT must be a positive number, for example 4850 or 4850.50.",
     "KDV dahil tutar pozitif bir sayı olmalıdır, örneğin 4850 veya 4 850,50.",
     "El importe con IVA debe ser un número positivo, por ejemplo 4850 o 4 850,50.",
     "يجب أن يكون المبلغ (شاملًا الضريبة) عددًا موجبًا، مثل 4850 أو 4850.50."},
    {"Indiquez quand les travaux peuvent démarrer.", "Specify when the work can start.",
     "İşin ne zaman başlayabileceğini belirtin.", "Indique cuándo pueden empezar los trabajos.",
     "حدّد متى يمكن أن تبدأ الأعمال."},
    {"Indiquez la durée des travaux.", "Enter the duration of the work.",
     "İşin ne kadar süreceğini belirtin.", "Indique la duración de los trabajos.",
     "حدّد مدة الأعمال."},
    {"Le fichier joint n’est pas un PDF.", "The attached file is not a PDF.",
     "Ekli dosya bir PDF değil.", "El archivo adjunto no es un PDF.",
     "الملف المرفق ليس بصيغة PDF."},
    {"Le PDF dépasse 10 Mo.", "The PDF is larger than 10 MB.", "PDF dosyası 10 MB'ı aşıyor.",
     "El PDF supera los 10 MB.", "حجم ملف PDF يتجاوز 10 ميغابايت."},
    {"Cet appel d’offres n’existe pas ou n’est plus disponible.",
     "This job request does not exist or is no longer available.",
     "Bu iş talebi mevcut değil veya artık geçerli değil.",
     "Esta solicitud de presupuesto no existe o ya no está disponible.",
     "طلب العروض هذا غير موجود أو لم يعد متاحًا."},
    {"Un devis a déjà été envoyé pour cet appel d’offres : il ne peut plus être décliné.",
     "A quote has already been sent for this job request: it can no longer be declined.",
     "Bu iş talebi için zaten bir teklif gönderildi: artık reddedilemez.",
     "Ya ha enviado un presupuesto para esta solicitud de presupuesto: no puede rechazarla.",
     "سبق إرسال عرض سعر لطلب العروض هذا: لم يعد بالإمكان رفضه."},
    {"Votre compte est en cours de vérification : vous pourrez envoyer des devis dès sa "
     "validation.",
     "Your account is being verified: you can send quotes as soon as it is approved.",
     "Hesabınız doğrulanıyor: onaylanır onaylanmaz teklif gönderebilirsiniz.",
     "Su cuenta está en proceso de verificación: podrá enviar presupuestos en cuanto se "
     "valide.",
     "حسابك قيد التحقق: ستتمكن من إرسال عروض الأسعار فور اعتماده."},
    {"Devis reçu. Votre conseiller le vérifie avant de le présenter au client.",
     "Quote received. Your advisor checks it before presenting it to the client.",
     "Teklif alındı. Danışmanınız teklifi müşteriye sunmadan önce kontrol eder.",
     "Presupuesto recibido. Su asesor lo revisa antes de presentarlo al cliente.",
     "تم استلام عرض السعر. سيراجعه مستشارك قبل تقديمه إلى العميل."},
    {"Appel d’offres décliné.", "Job request declined.", "İş talebi reddedildi.",
     "Solicitud de presupuesto rechazada.", "تم رفض طلب العروض."},
    {"Vous êtes déconnecté.", "You are logged out.", "Oturumunuz kapatıldı.",
     "Ha cerrado la sesión.", "تم تسجيل خروجك."},
    {"Adresse inconnue.", "Unknown address.", "Bilinmeyen adres.", "Dirección desconocida.",
     "عنوان غير معروف."},
    {"Requête trop volumineuse.", "Request too large.", "İstek çok büyük.",
     "Petición demasiado grande.", "الطلب كبير جدًا."},
    {"Erreur du service, réessayez plus tard.", "Service error, please try again later.",
     "Hizmet hatası, lütfen daha sonra tekrar deneyin.",
     "Error del servicio, inténtelo de nuevo más tarde.", "خطأ في الخدمة، يُرجى المحاولة لاحقًا."},
    {MOTIF_SANS_PDF,
     "Attach the detailed quote as a PDF: the client wants to see the breakdown of supplies "
     "and labour.",
     "Ayrıntılı teklifi PDF olarak ekleyin: müşteri malzeme ve işçilik dökümünü görmek "
     "istiyor.",
     "Adjunte el presupuesto detallado en PDF: el cliente quiere ver el desglose del material "
     "y de la instalación.",
     "أرفق عرض السعر المفصّل بصيغة PDF: يريد العميل الاطلاع على تفاصيل المواد والتركيب."},
};

} // namespace

// Turns a language tag into a column of TEXTES. The tag is cut at the first separator, then
// matched without regard to case: "EN_us" becomes "EN", matches index 1 and gives English. A tag
// with no separator is kept whole, since substr accepts npos as a length.
Langue langue_de(std::string_view code) {
    // "en-GB" or "en_GB" count as "en".
    code = code.substr(0, code.find_first_of("-_"));
    // The position here is the result: it is cast to Langue, which texte then uses as a column
    // index. This order must therefore stay that of the cells in Ligne; "tr" at index 2 selects
    // the third cell of a row.
    constexpr std::string_view CODES[] = {"fr", "en", "tr", "es", "ar"};
    // The length test has to come first: the comparison reads two bytes, and a string_view may
    // hold fewer and has no terminator. It also keeps "eng" from passing as "en" on its first two
    // letters.
    for (size_t i = 0; i < std::size(CODES); i++)
        if (code.size() == 2 && g_ascii_strncasecmp(code.data(), CODES[i].data(), 2) == 0)
            return static_cast<Langue>(i);
    // An empty tag, a longer code such as "fra" and a language outside the five all end here, so
    // callers get a usable column and no error.
    return FR;
}

// Finds the row whose French cell equals the given sentence and returns a copy of its cell for
// langue. The index is not checked, so langue must be one of the five columns.
std::string texte(Langue langue, std::string_view francais) {
    // Rows are tried from the top and the first match wins, so a second row with the same French
    // text would never be reached. "Refusé" with column 2 matches the fifth row and gives
    // "Reddedildi".
    for (const Ligne &l : TEXTES)
        if (l[FR] == francais) return std::string(l[langue]);
    // A sentence without a row comes back unchanged, in French whatever the langue, and the caller
    // is not told that the translation is absent.
    return std::string(francais);
}

// Gives a view of the table itself, without copying; it stays valid for the whole run because the
// rows and their literals are static. The row type is written out because Ligne is local to this
// source file.
std::span<const std::array<std::string_view, 5>> textes_du_service() {
    return TEXTES;
}
