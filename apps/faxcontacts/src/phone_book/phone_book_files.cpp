#include "phone_book/phone_book_files.h"

#include <algorithm>

#include "phone_book/person_names.h"
#include "platform/codepages.h"
#include "platform/text.h"

namespace {

std::string CsvField(std::string_view field) {
    if (field.find_first_of(",\"\r\n") == std::string_view::npos)
        return std::string(field);
    std::string quoted = "\"";
    for (char c : field) {
        if (c == '"')
            quoted += '"';
        quoted += c;
    }
    return quoted + '"';
}

// A card's value: escapes as vCard readers undo them, control characters as
// blanks.
std::u16string EscapedValue(std::u16string_view text) {
    std::u16string value;
    for (char16_t c : text) {
        if (c == u'\\' || c == u',' || c == u';')
            value += u'\\';
        value += c < u' ' || c == u'\u007f' ? u' ' : c;
    }
    return value;
}

bool IsAscii(std::string_view bytes) {
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// ":" and the value, or the charset and encoding that a value beyond ASCII needs.
std::string CardValue(std::u16string_view value) {
    std::string utf8 = platform::ToUtf8(value);
    if (IsAscii(utf8))
        return ":" + utf8;
    std::string encoded = ";CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:";
    for (char c : utf8) {
        auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80 && c != '=') {
            encoded += c;
        } else {
            constexpr char kHex[] = "0123456789ABCDEF";
            encoded += {'=', kHex[byte >> 4], kHex[byte & 15]};
        }
    }
    return encoded;
}

} // namespace

std::string VCardOfEntries(const std::vector<Tag_PhoneInfo>& entries) {
    std::string out;
    for (const Tag_PhoneInfo& entry : entries) {
        std::u16string name = PhoneText(entry.name);
        NameParts parts = SplitName(name);
        out += "BEGIN:VCARD\r\nVERSION:2.1\r\nN" +
               CardValue(EscapedValue(parts.family) + u";" + EscapedValue(parts.given) + u";;;");
        out += "\r\nFN" + CardValue(EscapedValue(name));
        out += "\r\nTEL;WORK;FAX" + CardValue(EscapedValue(PhoneText(entry.fax)));
        out += "\r\nEND:VCARD\r\n\r\n";
    }
    return out;
}

std::string CsvOfEntries(const std::vector<Tag_PhoneInfo>& entries, std::u16string_view headerLine) {
    std::string out = "\xEF\xBB\xBF" + platform::ToUtf8(headerLine);
    for (const Tag_PhoneInfo& entry : entries)
        out += CsvField(platform::ToUtf8(PhoneText(entry.name))) + "," +
               CsvField(platform::ToUtf8(PhoneText(entry.fax))) + "\r\n";
    return out;
}
