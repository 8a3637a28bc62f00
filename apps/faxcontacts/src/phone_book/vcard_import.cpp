#include "phone_book/vcard_import.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <string>
#include <vector>

#include "phone_book/declared_charsets.h"
#include "phone_book/fax_number_field.h"
#include "phone_book/person_names.h"
#include "phone_book/unmarked_text.h"
#include "platform/codepages.h"
#include "platform/text.h"

namespace {

std::string AsciiLower(std::string_view text) {
    std::string lower(text);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return lower;
}

struct Property {
    std::string name;               // lower case, group removed
    std::vector<std::string> types; // lower case
    bool quotedPrintable = false;
    std::string charset; // lower case; empty when none is declared
    int pref = 0;        // vCard 4.0's PREF=1 (most preferred) to 100; 0 when not given
    std::string value;   // bytes as written
};

// Splits at `separator` outside double quotes.
std::vector<std::string_view> SplitOutsideQuotes(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    bool quoted = false;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '"')
            quoted = !quoted;
        else if (text[i] == separator && !quoted) {
            parts.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    }
    parts.push_back(text.substr(start));
    return parts;
}

std::string Unquoted(std::string_view text) {
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"')
        text = text.substr(1, text.size() - 2);
    return AsciiLower(text);
}

bool ParseProperty(std::string_view line, Property& out) {
    std::vector<std::string_view> head = SplitOutsideQuotes(line, ':');
    if (head.size() < 2)
        return false;
    out.value = std::string(line.substr(head[0].size() + 1));
    std::vector<std::string_view> parts = SplitOutsideQuotes(head[0], ';');
    out.name = AsciiLower(parts[0].substr(parts[0].find('.') + 1));
    for (std::size_t i = 1; i < parts.size(); ++i) {
        std::string_view parameter = parts[i];
        std::size_t equals = parameter.find('=');
        std::string key = AsciiLower(parameter.substr(0, equals));
        std::string value = equals == std::string_view::npos ? key : Unquoted(parameter.substr(equals + 1));
        if (equals == std::string_view::npos || key == "type") {
            if (value == "quoted-printable") {
                out.quotedPrintable = true;
                continue;
            }
            for (std::string_view type : SplitOutsideQuotes(value, ','))
                out.types.emplace_back(type);
        } else if (key == "encoding") {
            out.quotedPrintable = value == "quoted-printable";
        } else if (key == "charset") {
            out.charset = value;
        } else if (key == "pref") {
            int pref = 0;
            auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), pref);
            if (error == std::errc() && end == value.data() + value.size() && pref >= 1 && pref <= 100)
                out.pref = pref;
        }
    }
    return true;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::string QuotedPrintableBytes(std::string_view value) {
    std::string bytes;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '=' && i + 2 < value.size() && HexDigit(value[i + 1]) >= 0 && HexDigit(value[i + 2]) >= 0) {
            bytes += static_cast<char>(HexDigit(value[i + 1]) * 16 + HexDigit(value[i + 2]));
            i += 2;
        } else {
            bytes += value[i];
        }
    }
    return bytes;
}

// How values without a declared charset are read.
struct FileEncoding {
    UINT codePage = CP_THREAD_ACP;
    bool unicode = false; // the file came as UTF-16: its values are text already, whatever they declare
};

// The value's text, or none when its charset is not known or its bytes are
// not valid in it.
std::optional<std::u16string> DecodedValue(const Property& property, const FileEncoding& file) {
    std::string bytes = property.quotedPrintable ? QuotedPrintableBytes(property.value) : property.value;
    UINT codePage = file.codePage;
    if (!property.charset.empty() && (property.quotedPrintable || !file.unicode)) {
        std::optional<UINT> declared = CodePageOfCharset(property.charset);
        if (!declared)
            return std::nullopt;
        codePage = *declared;
    } else if (property.quotedPrintable && !file.unicode) {
        codePage = CodePageOfUnmarkedText(bytes);
    }
    return DecodedInCodePage(bytes, codePage);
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

bool HasType(const Property& p, std::string_view type) {
    return std::find(p.types.begin(), p.types.end(), type) != p.types.end();
}

// How a number ranks among a card's faxes, the lower the better: the
// preferred one (4.0's lowest PREF, or 2.1's and 3.0's PREF type, which
// counts as PREF=1), then a work fax before the others.
std::pair<int, int> FaxRank(const Property& p) {
    constexpr int kNotPreferred = 101;
    const int preference = p.pref > 0 ? p.pref : HasType(p, "pref") ? 1 : kNotPreferred;
    return {preference, HasType(p, "work") ? 0 : 1};
}

// Whether a line's head (what comes before its first colon) declares
// quoted-printable; kept as the line grows, so each byte is looked at once
// however many lines a value spans.
class LineHead {
public:
    void Start() {
        colon_ = false;
        quotedPrintable_ = false;
        tail_.clear();
    }
    // `added`: what was just appended to the line.
    void Take(std::string_view added) {
        if (colon_)
            return;
        const std::size_t colon = added.find(':');
        tail_ += AsciiLower(added.substr(0, colon));
        quotedPrintable_ = quotedPrintable_ || tail_.find(kName) != std::string::npos;
        // Only the end of the head can still join with what comes next.
        if (tail_.size() > kName.size())
            tail_.erase(0, tail_.size() - kName.size());
        colon_ = colon != std::string_view::npos;
    }
    bool QuotedPrintable() const { return quotedPrintable_; }

private:
    static constexpr std::string_view kName = "quoted-printable";
    bool colon_ = false;
    bool quotedPrintable_ = false;
    std::string tail_;
};

// Content lines of the bytes, folded lines joined and soft line breaks of
// quoted-printable values followed, before any byte is decoded.
std::vector<std::string> ContentLines(std::string_view bytes) {
    std::vector<std::string> lines;
    LineHead head;
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        std::size_t end = bytes.find_first_of("\r\n", pos);
        std::string_view line = bytes.substr(pos, end == std::string_view::npos ? end : end - pos);
        pos = end == std::string_view::npos ? bytes.size() : end + 1;
        if (end != std::string_view::npos && bytes[end] == '\r' && pos < bytes.size() && bytes[pos] == '\n')
            ++pos;
        bool continued = !lines.empty() && !line.empty() && (line[0] == ' ' || line[0] == '\t');
        bool softBreak = !lines.empty() && lines.back().ends_with('=') && head.QuotedPrintable();
        if (continued) {
            lines.back() += line.substr(1);
            head.Take(line.substr(1));
        } else if (softBreak) {
            lines.back().pop_back();
            lines.back() += line;
            head.Take(line);
        } else if (!line.empty()) {
            lines.emplace_back(line);
            head.Start();
            head.Take(line);
        }
    }
    return lines;
}

// Whether every value of the card is valid in the charset it is read in; a
// charset nobody knows matters only where the entry takes its name or number.
bool ReadsWhole(const std::vector<Property>& card, const FileEncoding& file) {
    return std::all_of(card.begin(), card.end(), [&](const Property& p) {
        if (DecodedValue(p, file))
            return true;
        const bool unknownCharset = !p.charset.empty() && !CodePageOfCharset(p.charset);
        return unknownCharset && p.name != "fn" && p.name != "n" && p.name != "tel";
    });
}

void TakeCard(ImportedEntries& out, const std::vector<Property>& card, const FileEncoding& file) {
    if (!ReadsWhole(card, file)) {
        ++out.skipped;
        return;
    }
    std::optional<std::u16string> name;
    std::optional<std::u16string> structuredName;
    std::vector<const Property*> faxes;
    for (const Property& p : card) {
        if (p.name == "fn" && !name) {
            name = DecodedValue(p, file).value_or(u"");
            // FN is one text: an escaped separator stands for itself.
            std::vector<std::u16string> parts = Components(*name);
            name->clear();
            for (std::size_t i = 0; i < parts.size(); ++i)
                *name += (i ? u";" : u"") + parts[i];
        } else if (p.name == "n" && !structuredName) {
            std::vector<std::u16string> parts = Components(DecodedValue(p, file).value_or(u""));
            parts.resize(3);
            structuredName = JoinedName(parts[1], parts[2], parts[0]);
        } else if (p.name == "tel" && HasType(p, "fax")) {
            faxes.push_back(&p);
        }
    }
    // The best ranked fax that can be dialled, the first of equal ones: a
    // preferred one spelt in letters leaves the others.
    std::stable_sort(faxes.begin(), faxes.end(),
                     [](const Property* a, const Property* b) { return FaxRank(*a) < FaxRank(*b); });
    std::u16string number;
    for (const Property* fax : faxes) {
        number = DecodedValue(*fax, file).value_or(u"");
        if (FaxNumberOfField(number))
            break;
    }
    TakeImportedEntry(out, name && !name->empty() ? *name : structuredName.value_or(u""), number);
}

FileEncoding EncodingOf(std::string_view bytes, const std::vector<std::string>& lines) {
    if (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF"))
        return {CP_UTF8, true};
    if (bytes.starts_with("\xEF\xBB\xBF"))
        return {CP_UTF8, false};
    std::string text;
    for (const std::string& line : lines)
        text.append(line).push_back('\n');
    return {CodePageOfUnmarkedText(text), false};
}

} // namespace

ImportedEntries EntriesFromVCard(std::string_view bytes) {
    // A UTF-16 file is read as the same text in UTF-8.
    std::string utf8;
    std::string_view content = bytes.substr(0, bytes.find('\0'));
    if (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF")) {
        utf8 = platform::ToUtf8(TextOfImportFile(bytes));
        content = utf8;
    } else if (content.starts_with("\xEF\xBB\xBF")) {
        content.remove_prefix(3);
    }
    const std::vector<std::string> lines = ContentLines(content);
    const FileEncoding file = EncodingOf(bytes, lines);

    ImportedEntries out;
    std::vector<Property> card;
    int depth = 0;
    for (const std::string& line : lines) {
        Property p;
        if (!ParseProperty(line, p))
            continue;
        std::string value = AsciiLower(p.value);
        if (p.name == "begin" && value == "vcard") {
            if (depth++ == 0)
                card.clear();
        } else if (p.name == "end" && value == "vcard" && depth > 0) {
            if (--depth == 0)
                TakeCard(out, card, file);
        } else if (depth == 1) {
            card.push_back(std::move(p));
        }
    }
    if (depth > 0)
        ++out.skipped; // the last card was cut off before its END
    return out;
}
