#include "platform/text.h"

#include <clocale>
#include <cstdint>
#include <locale.h>
#include <vector>
#include <wctype.h>

namespace platform {

std::string ToUtf8(std::u16string_view text) {
    // ASCII, nearly every name and path: one byte a character, stored in
    // place; the general encoder goes on from the first other character.
    std::string out(text.size(), '\0');
    std::size_t i = 0;
    for (char* ascii = out.data(); i < text.size() && text[i] < 0x80; ++i)
        ascii[i] = static_cast<char>(text[i]);
    if (i == text.size())
        return out;
    out.resize(i);
    for (; i < text.size(); ++i) {
        char32_t cp = text[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = 0xFFFD; // lone surrogate
        }
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    return out;
}

std::u16string ToUtf16(std::string_view s) {
    // ASCII first, as in ToUtf8.
    std::u16string out(s.size(), u'\0');
    std::size_t i = 0;
    for (char16_t* ascii = out.data(); i < s.size() && static_cast<unsigned char>(s[i]) < 0x80; ++i)
        ascii[i] = static_cast<char16_t>(s[i]);
    if (i == s.size())
        return out;
    out.resize(i);
    while (i < s.size()) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        char32_t cp;
        std::size_t len;
        if (c < 0x80) {
            cp = c;
            len = 1;
        } else if ((c & 0xE0) == 0xC0) {
            cp = c & 0x1F;
            len = 2;
        } else if ((c & 0xF0) == 0xE0) {
            cp = c & 0x0F;
            len = 3;
        } else if ((c & 0xF8) == 0xF0) {
            cp = c & 0x07;
            len = 4;
        } else {
            out += u'\uFFFD';
            ++i;
            continue;
        }
        if (i + len > s.size()) {
            out += u'\uFFFD';
            break;
        }
        bool bad = false;
        for (std::size_t k = 1; k < len; ++k) {
            unsigned char cc = static_cast<unsigned char>(s[i + k]);
            if ((cc & 0xC0) != 0x80) {
                bad = true;
                break;
            }
            cp = (cp << 6) | (cc & 0x3F);
        }
        if (bad) {
            out += u'\uFFFD';
            ++i;
            continue;
        }
        i += len;
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (cp >> 10));
            out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        } else {
            out += static_cast<char16_t>(cp);
        }
    }
    return out;
}

std::size_t WideLength(const WCHAR* text, std::size_t max) {
    if (!text)
        return 0;
    std::size_t n = 0;
    while (n < max && text[n])
        ++n;
    return n;
}

namespace {

// Each UTF-16 unit mapped by the simple (one-to-one) case mappings of
// Unicode; units of surrogate pairs stay as they are. The tables come from
// the C library's UTF-8 locale, built once.
struct CaseTables {
    std::vector<char16_t> upper, lower;
    CaseTables() : upper(0x10000), lower(0x10000) {
        locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
        for (std::uint32_t c = 0; c < 0x10000; ++c) {
            wint_t u = c, l = c;
            if (c < 0xD800 || c > 0xDFFF) {
                u = utf8 ? towupper_l(static_cast<wint_t>(c), utf8) : (c >= 'a' && c <= 'z' ? c - 32 : c);
                l = utf8 ? towlower_l(static_cast<wint_t>(c), utf8) : (c >= 'A' && c <= 'Z' ? c + 32 : c);
            }
            upper[c] = u < 0x10000 ? static_cast<char16_t>(u) : static_cast<char16_t>(c);
            lower[c] = l < 0x10000 ? static_cast<char16_t>(l) : static_cast<char16_t>(c);
        }
        if (utf8)
            freelocale(utf8);
    }
};

const CaseTables& caseTables() {
    static const CaseTables tables;
    return tables;
}

} // namespace

namespace {

char16_t foldAscii(char16_t c) {
    return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c;
}

// FoldCase of one unit, inlined where names are folded or compared a
// character at a time (an exported function is called, never inlined).
inline char16_t foldUnit(char16_t c) {
    return c < 0x80 ? foldAscii(c) : caseTables().upper[c];
}

} // namespace

// Windows compares names by upper-casing them.
char16_t FoldCase(char16_t c) {
    return foldUnit(c);
}

std::u16string LowerCase(std::u16string_view text) {
    std::u16string out(text);
    for (auto& c : out)
        c = c < 0x80 ? (c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c) : caseTables().lower[c];
    return out;
}

std::u16string FoldCase(std::u16string_view text) {
    std::u16string out(text);
    for (auto& c : out)
        c = foldUnit(c);
    return out;
}

std::string FoldedUtf8(std::u16string_view text) {
    std::string out(text.size(), '\0');
    for (std::size_t i = 0; i < text.size(); ++i) {
        char16_t c = text[i];
        if (c >= 0x80)
            return ToUtf8(FoldCase(text));
        // Inline: registry and library look-ups fold every name they meet.
        out[i] = static_cast<char>(foldAscii(c));
    }
    return out;
}

bool EqualsNoCase(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i] && foldUnit(a[i]) != foldUnit(b[i]))
            return false;
    return true;
}

} // namespace platform
