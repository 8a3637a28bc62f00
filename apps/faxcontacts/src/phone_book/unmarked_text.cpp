#include "phone_book/unmarked_text.h"

#include <optional>
#include <string>

#include "phone_book/declared_charsets.h"
#include "platform/codepages.h"
#include "platform/machine_settings.h"

namespace {

bool IsDoubleBytePage(UINT codePage) {
    return codePage == 932 || codePage == 936 || codePage == 949 || codePage == 950;
}

bool IsAsciiLetter(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }

// Han, Kana, Hangul, Bopomofo and the symbols and full-width forms that go with them.
bool IsEastAsian(char16_t c) {
    return (c >= 0x1100 && c <= 0x11FF) || (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xA960 && c <= 0xA97F) ||
           (c >= 0xAC00 && c <= 0xD7FF) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) ||
           (c >= 0xFF00 && c <= 0xFFEF);
}

bool IsAccentedLatin(char16_t c) {
    return (c >= 0x00C0 && c <= 0x024F && c != 0x00D7 && c != 0x00F7) || (c >= 0x1E00 && c <= 0x1EFF);
}

// C1 controls, Latin-1's signs, and the letters and marks from IPA up to U+07FF.
bool IsOtherScript(char16_t c) {
    return (c >= 0x0080 && c <= 0x009F) || (c >= 0x00A1 && c <= 0x00BF) || c == 0x00D7 || c == 0x00F7 ||
           (c >= 0x0250 && c <= 0x07FF);
}

// How many characters of `text` do not fit a text written on a machine of a
// double-byte code page (see the header).
std::size_t MisfitCount(std::u16string_view text) {
    std::size_t misfits = 0;
    std::size_t pos = 0;
    while (pos < text.size()) {
        // One word: letters of any script, ended by an ASCII character that is not a letter.
        std::size_t end = pos;
        bool plainLatin = false;
        while (end < text.size() && (text[end] >= 0x80 || IsAsciiLetter(text[end])))
            plainLatin = IsAsciiLetter(text[end++]) || plainLatin;
        for (std::size_t i = pos; i < end; ++i) {
            const char16_t c = text[i];
            if (IsOtherScript(c) || (IsAccentedLatin(c) && !plainLatin) || (IsEastAsian(c) && plainLatin))
                ++misfits;
        }
        pos = end == pos ? pos + 1 : end;
    }
    return misfits;
}

} // namespace

UINT CodePageOfUnmarkedText(std::string_view bytes) {
    const std::optional<std::u16string> utf8 = DecodedInCodePage(bytes, CP_UTF8);
    if (!utf8)
        return CP_THREAD_ACP;
    if (!IsDoubleBytePage(GetACP()))
        return CP_UTF8;
    const std::optional<std::u16string> ansi = DecodedInCodePage(bytes, CP_THREAD_ACP);
    return ansi && MisfitCount(*ansi) < MisfitCount(*utf8) ? CP_THREAD_ACP : CP_UTF8;
}
