#include "phone_book/phone_book_files.h"

#include <cstring>

#include "phone_book/input_filters.h"
#include "platform/codepages.h"

namespace {

constexpr std::u16string_view kCardBegin = u"BEGIN:VCARD\r\n";
constexpr std::u16string_view kCardEnd = u"END:VCARD\r\n";
constexpr std::u16string_view kNameProperty = u"FN:";
constexpr std::u16string_view kFaxProperty = u"TEL;WORK;FAX:";
constexpr std::u16string_view kLineEnd = u"\r\n";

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

// The text after the first `property` of the card up to its line end.
std::u16string_view PropertyValue(std::u16string_view card, std::u16string_view property) {
    std::size_t at = card.find(property);
    if (at == std::u16string_view::npos)
        return {};
    std::u16string_view value = card.substr(at + property.size());
    return value.substr(0, value.find(kLineEnd));
}

std::u16string_view Trimmed(std::u16string_view text) {
    constexpr std::u16string_view blanks = u" \t\r\n\v\f";
    std::size_t first = text.find_first_not_of(blanks);
    if (first == std::u16string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

void KeepUsable(std::vector<ImportedEntry>& out, std::u16string_view name, std::u16string_view fax) {
    ImportedEntry entry{FilterNameText(name), FilterFaxNumberText(fax)};
    if (!entry.name.empty() && !entry.fax.empty())
        out.push_back(std::move(entry));
}

// One CSV record from `pos`: its fields, quoted ones unquoted. A record ends
// at CR LF or LF outside quotes, or at the end of the text.
std::vector<std::u16string> NextCsvRecord(std::u16string_view text, std::size_t& pos) {
    std::vector<std::u16string> fields(1);
    bool quoted = false;
    while (pos < text.size()) {
        char16_t c = text[pos++];
        if (quoted) {
            if (c != u'"')
                fields.back() += c;
            else if (pos < text.size() && text[pos] == u'"')
                fields.back() += text[pos++];
            else
                quoted = false;
        } else if (c == u'"' && fields.back().empty()) {
            quoted = true;
        } else if (c == u',') {
            fields.emplace_back();
        } else if (c == u'\n') {
            break;
        } else if (c == u'\r' && pos < text.size() && text[pos] == u'\n') {
            ++pos;
            break;
        } else {
            fields.back() += c;
        }
    }
    return fields;
}

} // namespace

std::string VCardOfEntries(const std::vector<Tag_PhoneInfo>& entries) {
    std::string out;
    for (const Tag_PhoneInfo& entry : entries) {
        out += "BEGIN:VCARD\r\nVERSION:2.1\r\nFN:";
        out += FieldBytes(entry.name);
        out += "\r\nTEL;WORK;FAX:";
        out += FieldBytes(entry.fax);
        out += "\r\nEND:VCARD\r\n\r\n";
    }
    return out;
}

std::string CsvOfEntries(const std::vector<Tag_PhoneInfo>& entries, std::string_view headerLine) {
    std::string out(headerLine);
    for (const Tag_PhoneInfo& entry : entries)
        out += CsvField(FieldBytes(entry.name)) + "," + CsvField(FieldBytes(entry.fax)) + "\r\n";
    return out;
}

std::vector<ImportedEntry> EntriesFromVCard(std::u16string_view text) {
    std::vector<ImportedEntry> out;
    std::size_t pos = 0;
    for (;;) {
        std::size_t begin = text.find(kCardBegin, pos);
        if (begin == std::u16string_view::npos)
            break;
        std::size_t end = text.find(kCardEnd, begin);
        if (end == std::u16string_view::npos)
            break;
        std::u16string_view card = text.substr(begin, end - begin);
        KeepUsable(out, Trimmed(PropertyValue(card, kNameProperty)), Trimmed(PropertyValue(card, kFaxProperty)));
        pos = end;
    }
    return out;
}

std::vector<ImportedEntry> EntriesFromCsv(std::u16string_view text, std::u16string_view headerName) {
    std::vector<ImportedEntry> out;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::vector<std::u16string> fields = NextCsvRecord(text, pos);
        if (fields.size() < 2 || fields[0] == headerName)
            continue;
        // Commas past the first stay in the number, where the filter drops them.
        std::u16string fax = fields[1];
        for (std::size_t i = 2; i < fields.size(); ++i)
            fax += u"," + fields[i];
        KeepUsable(out, fields[0], fax);
    }
    return out;
}

std::u16string TextOfFile(std::string_view bytes) {
    return platform::AnsiToWide(bytes.substr(0, bytes.find('\0')));
}
