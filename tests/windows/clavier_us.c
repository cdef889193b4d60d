/* A US keyboard layout DLL for the Wine prefix of scripts/windows-test.
 *
 * Wine 8 ships no keyboard layout DLLs, and GTK 3.24 on Windows reads the active layout's
 * tables from one (KbdLayerDescriptor) to match key bindings and accelerators: without it
 * Tab, Return, Alt+1 and Ctrl+Q do nothing, though typed text arrives. These tables give
 * the letters, digits and punctuation with and without Shift; GTK maps Tab, Return, the
 * arrows and the function keys by itself once a layout is loaded. Windows has its own: this is only ever
 * copied into the test's Wine prefix. */
#include <windows.h>

typedef struct {
    BYTE Vk;
    BYTE ModBits;
} VK_TO_BIT;

typedef struct {
    const VK_TO_BIT *pVkToBit;
    WORD wMaxModBits;
    BYTE ModNumber[2];
} MODIFIERS;

typedef struct {
    BYTE VirtualKey;
    BYTE Attributes;
    WCHAR wch[2];
} VK_TO_WCHARS2;

typedef struct {
    const VK_TO_WCHARS2 *pVkToWchars;
    BYTE nModifications;
    BYTE cbSize;
} VK_TO_WCHAR_TABLE;

typedef struct {
    const MODIFIERS *pCharModifiers;
    const VK_TO_WCHAR_TABLE *pVkToWcharTable;
    const void *pDeadKey;
    const void *pKeyNames;
    const void *pKeyNamesExt;
    const void *pKeyNamesDead;
    const USHORT *pusVSCtoVK;
    BYTE bMaxVSCtoVK;
    const void *pVSCtoVK_E0;
    const void *pVSCtoVK_E1;
    DWORD fLocaleFlags;
    BYTE nLgMaxd;
    BYTE cbLgEntry;
    const void *pLigature;
} KBDTABLES;

#define KBDSHIFT 0x01
#define KBDCTRL 0x02
#define KBDALT 0x04
#define CAPLOK 0x01

static const VK_TO_BIT bits[] = {
    {VK_SHIFT, KBDSHIFT}, {VK_CONTROL, KBDCTRL}, {VK_MENU, KBDALT}, {0, 0}};
static const MODIFIERS modificateurs = {bits, 1, {0, 1}};

/* The punctuation keys of a US keyboard: Wine sends them as these keys whatever the locale,
 * and without them GTK drops the characters ("artisan@example.com" arrived without its dot
 * under a French locale). */
static const VK_TO_WCHARS2 ponctuation[] = {
    {VK_OEM_PERIOD, 0, {L'.', L'>'}}, {VK_OEM_COMMA, 0, {L',', L'<'}},
    {VK_OEM_MINUS, 0, {L'-', L'_'}},  {VK_OEM_PLUS, 0, {L'=', L'+'}},
    {VK_OEM_1, 0, {L';', L':'}},      {VK_OEM_2, 0, {L'/', L'?'}},
    {VK_OEM_3, 0, {L'`', L'~'}},      {VK_OEM_4, 0, {L'[', L'{'}},
    {VK_OEM_5, 0, {L'\\', L'|'}},     {VK_OEM_6, 0, {L']', L'}'}},
    {VK_OEM_7, 0, {L'\'', L'"'}},
};
static VK_TO_WCHARS2 touches[26 + 10 + 1 + sizeof ponctuation / sizeof ponctuation[0] + 1];
static const VK_TO_WCHAR_TABLE tables_touches[] = {
    {touches, 2, sizeof(VK_TO_WCHARS2)}, {NULL, 0, 0}};
static const KBDTABLES tables = {
    &modificateurs, tables_touches, NULL, NULL, NULL, NULL, NULL, 0, NULL, NULL,
    MAKELONG(0, 1), 0, 0, NULL};

static void remplir(void) {
    static const WCHAR chiffres_maj[] = L")!@#$%^&*(";
    int n = 0;
    for (int i = 0; i < 26; i++)
        touches[n++] = (VK_TO_WCHARS2){(BYTE)('A' + i), CAPLOK, {(WCHAR)('a' + i), (WCHAR)('A' + i)}};
    for (int i = 0; i < 10; i++)
        touches[n++] = (VK_TO_WCHARS2){(BYTE)('0' + i), 0, {(WCHAR)('0' + i), chiffres_maj[i]}};
    touches[n++] = (VK_TO_WCHARS2){VK_SPACE, 0, {L' ', L' '}};
    for (size_t i = 0; i < sizeof ponctuation / sizeof ponctuation[0]; i++) touches[n++] = ponctuation[i];
    touches[n] = (VK_TO_WCHARS2){0, 0, {0, 0}};
}

__declspec(dllexport) const KBDTABLES *KbdLayerDescriptor(void) {
    if (!touches[0].VirtualKey) remplir();
    return &tables;
}
