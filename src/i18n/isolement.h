// A name or a place inside a translated sentence keeps its own direction: isolated, it is
// laid out as a whole wherever the sentence's direction puts it.
#pragma once

#include <string>
#include <string_view>

// texte between FIRST STRONG ISOLATE (U+2068) and POP DIRECTIONAL ISOLATE (U+2069).
inline std::string isole(std::string_view texte) {
    std::string s = "\u2068";
    s += texte;
    s += "\u2069";
    return s;
}
