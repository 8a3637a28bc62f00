#include "phone_book/vcard_import.h"

#include <algorithm>
#include <vector>

#include "platform/codepages.h"
#include "platform/text.h"

namespace {

struct Property {
    std::u16string name; // lower case, group removed
    std::vector<std::u16string> types; // lower case
    bool quotedPrintable = false;
    std::u16string charset; // lower case
    std::u16string value; // as written
};

// Splits at `separator` outside double quotes.
std::vector<std::u16string_view> SplitOutsideQuotes(std::u16string_view text, char16_t separator) {
    std::vector<std::u16string_view> parts;
    bool quoted = false;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'"')
            quoted = !quoted;
        else if (text[i] == separator && !quoted) {
            parts.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    }
    parts.push_back(text.substr(start));
    return parts;
}

std::u16string Unquoted(std::u16string_view text) {
    if (text.size() >= 2 && text.front() == u'"' && text.back() == u'"')
        text = text.substr(1, text.size() - 2);
    return platform::LowerCase(text);
}

bool ParseProperty(std::u16string_view line, Property& out) {
    std::vector<std::u16string_view> head = SplitOutsideQuotes(line, u':');
    if (head.size() < 2)
        return false;
    out.value = std::u16string(line.substr(head[0].size() + 1));
    std::vector<std::u16string_view> parts = SplitOutsideQuotes(head[0], u';');
    out.name = platform::LowerCase(parts[0].substr(parts[0].find(u'.') + 1));
    for (std::size_t i = 1; i < parts.size(); ++i) {
        std::u16string_view parameter = parts[i];
        std::size_t equals = parameter.find(u'=');
        std::u16string key = platform::LowerCase(parameter.substr(0, equals));
        std::u16string value = equals == std::u16string_view::npos ? key : Unquoted(parameter.substr(equals + 1));
        if (equals == std::u16string_view::npos || key == u"type") {
            if (value == u"quoted-printable") {
                out.quotedPrintable = true;
                continue;
            }
            for (std::u16string_view type : SplitOutsideQuotes(value, u','))
                out.types.emplace_back(type);
        } else if (key == u"encoding") {
            out.quotedPrintable = value == u"quoted-printable";
        } else if (key == u"charset") {
            out.charset = value;
        }
    }
    return true;
}

int HexDigit(char16_t c) {
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}

std::u16string TextOfBytes(const std::string& bytes, std::u16string_view charset) {
    UINT codePage = 0;
    if (charset == u"utf-8")
        codePage = CP_UTF8;
    else if (charset == u"windows-1252" || charset == u"iso-8859-1" || charset == u"us-ascii")
        codePage = 1252;
    else if (charset == u"gb2312" || charset == u"gbk" || charset == u"gb18030")
        codePage = 936;
    if (codePage != 0 && !bytes.empty()) {
        int chars = MultiByteToWideChar(codePage, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
        if (chars > 0) {
            std::u16string text(static_cast<std::size_t>(chars), u'\0');
            MultiByteToWideChar(codePage, 0, bytes.data(), static_cast<int>(bytes.size()), text.data(), chars);
            return text;
        }
    }
    return TextOfImportFile(bytes);
}

// The value's text: quoted-printable decoded in its charset.
std::u16string DecodedValue(const Property& property) {
    if (!property.quotedPrintable)
        return property.value;
    std::string bytes;
    const std::u16string& v = property.value;
    for (std::size_t i = 0; i < v.size(); ++i) {
        if (v[i] == u'=' && i + 2 < v.size() && HexDigit(v[i + 1]) >= 0 && HexDigit(v[i + 2]) >= 0) {
            bytes += static_cast<char>(HexDigit(v[i + 1]) * 16 + HexDigit(v[i + 2]));
            i += 2;
        } else if (v[i] < 0x80) {
            bytes += static_cast<char>(v[i]);
        } else {
            bytes += platform::ToUtf8(std::u16string_view(&v[i], 1));
        }
    }
    return TextOfBytes(bytes, property.charset);
}

// Components split at unescaped semicolons, escapes resolved.
std::vector<std::u16string> Components(std::u16string_view value) {
    std::vector<std::u16string> parts(1);
    for (std::size_t i = 0; i < value.size(); ++i) {
        char16_t c = value[i];
        if (c == u'\\' && i + 1 < value.size()) {
            char16_t next = value[++i];
            parts.back() += (next == u'n' || next == u'N') ? u' ' : next;
        } else if (c == u';') {
            parts.emplace_back();
        } else {
            parts.back() += c;
        }
    }
    return parts;
}

bool HasType(const Property& p, std::u16string_view type) {
    return std::find(p.types.begin(), p.types.end(), type) != p.types.end();
}

// Content lines of the text, folded lines joined and soft line breaks of
// quoted-printable values followed.
std::vector<std::u16string> ContentLines(std::u16string_view text) {
    std::vector<std::u16string> lines;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find_first_of(u"\r\n", pos);
        std::u16string_view line = text.substr(pos, end == std::u16string_view::npos ? end : end - pos);
        pos = end == std::u16string_view::npos ? text.size() : end + 1;
        if (end != std::u16string_view::npos && text[end] == u'\r' && pos < text.size() && text[pos] == u'\n')
            ++pos;
        bool continued = !lines.empty() && !line.empty() && (line[0] == u' ' || line[0] == u'\t');
        bool softBreak = !lines.empty() && lines.back().ends_with(u'=') &&
                         platform::LowerCase(lines.back().substr(0, lines.back().find(u':')))
                                 .find(u"quoted-printable") != std::u16string::npos;
        if (continued)
            lines.back() += line.substr(1);
        else if (softBreak) {
            lines.back().pop_back();
            lines.back() += line;
        } else if (!line.empty())
            lines.emplace_back(line);
    }
    return lines;
}

void TakeCard(ImportedEntries& out, const std::vector<Property>& card) {
    std::u16string name;
    std::u16string structuredName;
    const Property* fax = nullptr;
    int faxRank = 0;
    for (const Property& p : card) {
        if (p.name == u"fn" && name.empty()) {
            std::vector<std::u16string> parts = Components(DecodedValue(p));
            for (std::size_t i = 0; i < parts.size(); ++i)
                name += (i ? u";" : u"") + parts[i];
        } else if (p.name == u"n" && structuredName.empty()) {
            std::vector<std::u16string> parts = Components(DecodedValue(p));
            parts.resize(3);
            for (const std::u16string& part : {parts[1], parts[2], parts[0]})
                if (!part.empty())
                    structuredName += (structuredName.empty() ? u"" : u" ") + part;
        } else if (p.name == u"tel" && HasType(p, u"fax")) {
            int rank = 1 + (HasType(p, u"work") ? 2 : 0) + (HasType(p, u"pref") ? 1 : 0);
            if (rank > faxRank) {
                fax = &p;
                faxRank = rank;
            }
        }
    }
    std::u16string number;
    if (fax) {
        number = DecodedValue(*fax);
        // A 4.0 number may be a "tel:" address with parameters after it.
        if (platform::LowerCase(number).starts_with(u"tel:"))
            number = number.substr(4);
        number = number.substr(0, number.find(u';'));
    }
    TakeImportedEntry(out, name.empty() ? structuredName : name, number);
}

} // namespace

ImportedEntries EntriesFromVCard(std::u16string_view text) {
    ImportedEntries out;
    std::vector<Property> card;
    int depth = 0;
    for (const std::u16string& line : ContentLines(text)) {
        Property p;
        if (!ParseProperty(line, p))
            continue;
        std::u16string value = platform::LowerCase(p.value);
        if (p.name == u"begin" && value == u"vcard") {
            if (depth++ == 0)
                card.clear();
        } else if (p.name == u"end" && value == u"vcard" && depth > 0) {
            if (--depth == 0)
                TakeCard(out, card);
        } else if (depth == 1) {
            card.push_back(std::move(p));
        }
    }
    return out;
}
