// Interim conversions (Latin-1 for the ANSI code page); replaced by the full
// code-page support.
#include "platform/codepages.h"

namespace platform {

std::u16string AnsiToWide(std::string_view text) {
    std::u16string out;
    for (unsigned char c : text)
        out += static_cast<char16_t>(c);
    return out;
}

std::string WideToAnsi(std::u16string_view text) {
    std::string out;
    for (char16_t c : text)
        out += c < 256 ? static_cast<char>(c) : '?';
    return out;
}

} // namespace platform
