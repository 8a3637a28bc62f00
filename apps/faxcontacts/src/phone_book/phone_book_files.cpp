#include "phone_book/phone_book_files.h"

#include <cstring>

#include "platform/codepages.h"

namespace {

std::string_view FieldBytes(const char (&field)[kPhoneTextBytes + 1]) {
    return std::string_view(field, strnlen(field, kPhoneTextBytes));
}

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

// A card's property value: escapes as vCard readers undo them, control
// characters as blanks. Worked on as characters, since a double-byte code
// page's trail byte may look like a backslash.
std::string CardValue(std::string_view field) {
    std::u16string value;
    for (char16_t c : platform::AnsiToWide(field)) {
        if (c == u'\\' || c == u',' || c == u';')
            value += u'\\';
        value += c < u' ' || c == u'\u007f' ? u' ' : c;
    }
    return platform::WideToAnsi(value);
}

} // namespace

std::string VCardOfEntries(const std::vector<Tag_PhoneInfo>& entries) {
    std::string out;
    for (const Tag_PhoneInfo& entry : entries) {
        std::string name = CardValue(FieldBytes(entry.name));
        out += "BEGIN:VCARD\r\nVERSION:2.1\r\nN:" + name + ";;;;\r\nFN:" + name;
        out += "\r\nTEL;WORK;FAX:" + CardValue(FieldBytes(entry.fax)) + "\r\nEND:VCARD\r\n\r\n";
    }
    return out;
}

std::string CsvOfEntries(const std::vector<Tag_PhoneInfo>& entries, std::string_view headerLine) {
    std::string out(headerLine);
    for (const Tag_PhoneInfo& entry : entries)
        out += CsvField(FieldBytes(entry.name)) + "," + CsvField(FieldBytes(entry.fax)) + "\r\n";
    return out;
}

