#include "phone_book/declared_charsets.h"

#include <algorithm>
#include <cctype>
#include <iterator>

#include "platform/codepages.h"

namespace {

struct Charset {
    std::string_view name; // lower case
    UINT codePage;
};

// The names exporters write, as the IANA registry and Windows spell them.
// Latin-1 is read as its Windows superset, as mail programs do.
constexpr Charset kCharsets[] = {
    {"utf-8", CP_UTF8},         {"utf8", CP_UTF8},          {"us-ascii", 20127},        {"ascii", 20127},
    {"iso-8859-1", 1252},       {"latin1", 1252},           {"iso-8859-2", 28592},      {"iso-8859-5", 28595},
    {"iso-8859-6", 28596},      {"iso-8859-7", 28597},      {"iso-8859-8", 28598},      {"iso-8859-8-i", 28598},
    {"iso-8859-9", 28599},      {"iso-8859-15", 28605},     {"windows-1250", 1250},     {"windows-1251", 1251},
    {"windows-1252", 1252},     {"windows-1253", 1253},     {"windows-1254", 1254},     {"windows-1255", 1255},
    {"windows-1256", 1256},     {"windows-1257", 1257},     {"windows-1258", 1258},     {"cp1250", 1250},
    {"cp1251", 1251},           {"cp1252", 1252},           {"cp1253", 1253},           {"cp1254", 1254},
    {"cp1255", 1255},           {"cp1256", 1256},           {"koi8-r", 20866},          {"koi8-u", 21866},
    {"shift_jis", 932},         {"shift-jis", 932},         {"sjis", 932},              {"x-sjis", 932},
    {"windows-31j", 932},       {"cp932", 932},             {"euc-jp", 51932},          {"iso-2022-jp", 50220},
    {"gb2312", 936},            {"gbk", 936},               {"cp936", 936},             {"gb18030", 54936},
    {"big5", 950},              {"cp950", 950},             {"euc-kr", 949},            {"ks_c_5601-1987", 949},
    {"iso-2022-kr", 50225},     {"utf-7", CP_UTF7},         {"hz-gb-2312", 52936},
};

// The converters of the ISO-2022 pages and UTF-7 take no flags: what they
// cannot read comes back as U+FFFD instead of an error.
bool TakesNoFlags(UINT codePage) { return codePage == 50220 || codePage == 50225 || codePage == CP_UTF7; }

// Whether 7-bit text keeps the form its page gives it. The converters take
// an escape they do not know, a byte no page of the text holds, or a
// shift-out before its designator as the bytes themselves, so a damaged
// value would read as other text.
//
// ISO-2022-JP (RFC 1468): ASCII and JIS-Roman one byte a character, JIS
// C 6226 and JIS X 0208 two bytes of 21 to 7E each, switched by the four
// escapes that name them. ISO-2022-KR (RFC 1557): ASCII, and after the
// designator ESC $ ) C, KS C 5601 between shift-out and shift-in, two bytes
// of 21 to 7E each.
bool KeepsSevenBitForm(std::string_view bytes, UINT codePage) {
    constexpr char kEsc = '\x1b', kShiftOut = '\x0e', kShiftIn = '\x0f';
    const bool japanese = codePage == 50220;
    bool doubleByte = false;
    bool designated = false; // ISO-2022-KR's ESC $ ) C seen
    for (std::size_t i = 0; i < bytes.size();) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if (byte >= 0x80)
            return false;
        if (byte == kEsc) {
            const std::string_view escape = bytes.substr(i, 4);
            if (japanese && (escape.starts_with("\x1b(B") || escape.starts_with("\x1b(J"))) {
                doubleByte = false;
                i += 3;
            } else if (japanese && (escape.starts_with("\x1b$@") || escape.starts_with("\x1b$B"))) {
                doubleByte = true;
                i += 3;
            } else if (!japanese && escape == "\x1b$)C") {
                designated = true;
                i += 4;
            } else {
                return false;
            }
            continue;
        }
        if (!japanese && (byte == kShiftOut || byte == kShiftIn)) {
            if (byte == kShiftOut && !designated)
                return false;
            doubleByte = byte == kShiftOut;
            ++i;
            continue;
        }
        if (japanese && (byte == kShiftOut || byte == kShiftIn))
            return false;
        if (doubleByte) {
            auto inPair = [](char c) { return c >= 0x21 && c <= 0x7e; };
            if (i + 1 >= bytes.size() || !inPair(bytes[i]) || !inPair(bytes[i + 1]))
                return false;
            i += 2;
            continue;
        }
        ++i;
    }
    return true;
}

} // namespace

std::optional<UINT> CodePageOfCharset(std::string_view name) {
    std::string lower(name);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    auto it = std::find_if(std::begin(kCharsets), std::end(kCharsets),
                           [&](const Charset& c) { return c.name == lower; });
    if (it == std::end(kCharsets))
        return std::nullopt;
    return it->codePage;
}

std::optional<std::u16string> DecodedInCodePage(std::string_view bytes, UINT codePage) {
    if (bytes.empty())
        return std::u16string();
    if ((codePage == 50220 || codePage == 50225) && !KeepsSevenBitForm(bytes, codePage))
        return std::nullopt;
    const int length = static_cast<int>(bytes.size());
    const DWORD flags = TakesNoFlags(codePage) ? 0 : MB_ERR_INVALID_CHARS;
    int chars = MultiByteToWideChar(codePage, flags, bytes.data(), length, nullptr, 0);
    if (chars <= 0)
        return std::nullopt;
    std::u16string text(static_cast<std::size_t>(chars), u'\0');
    MultiByteToWideChar(codePage, flags, bytes.data(), length, text.data(), chars);
    if (flags == 0 && text.find(u'\uFFFD') != std::u16string::npos)
        return std::nullopt;
    return text;
}
