// GetPrivateProfileString over INI/INF files, read afresh on every call so
// that changes by other processes are seen.
#include "platform/profile_strings.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <optional>
#include <vector>

#include "files_internal.h"
#include "platform/bytes.h"
#include "platform/codepages.h"
#include "platform/text.h"

namespace {

using namespace platform::files;

bool isBlank(char16_t c) { return c == u' ' || c == u'\t'; }

std::u16string_view trim(std::u16string_view s) {
    while (!s.empty() && isBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

// Windows drops one pair of matching quotes around a whole value.
std::u16string_view unquote(std::u16string_view value) {
    // A value is unquoted only when it starts with a single or double quote and ends with the same
    // one, so "abc" gives abc, while a lone " or a mix like 'abc" stays as written.
    if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') && value.back() == value.front())
        return value.substr(1, value.size() - 2);
    return value;
}

// Returns nullopt when the path does not resolve or the file cannot be opened; otherwise the whole
// file is read as bytes and decoded, with no cache between calls.
std::optional<std::u16string> readText(LPCWSTR fileName) {
    std::u16string name = Arg(fileName);
    // A bare file name lives in the Windows folder.
    if (name.find_first_of(u"\\/:") == std::u16string::npos)
        name = u"C:\\Windows\\" + name;
    std::filesystem::path host;
    DWORD error;
    if (!Resolve(name.c_str(), host, error))
        return std::nullopt;
    std::ifstream in(host, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return platform::ProfileText::Decode(bytes);
}

DWORD copyValue(std::u16string_view value, LPWSTR out, DWORD size) {
    if (size == 0)
        return 0;
    // The value is cut to leave room for the terminator, and the count returned excludes it:
    // "abcdef" with size 4 writes "abc" and returns 3.
    std::size_t n = std::min<std::size_t>(value.size(), size - 1);
    std::copy_n(value.begin(), n, out);
    out[n] = 0;
    return static_cast<DWORD>(n);
}

// Names each followed by a zero, the list by one more.
DWORD copyList(const std::vector<std::u16string>& names, LPWSTR out, DWORD size) {
    std::u16string joined;
    for (const auto& n : names) {
        joined += n;
        joined += u'\0';
    }
    // An empty list writes up to two zeros, as many as the buffer holds, and returns 0.
    if (joined.empty()) {
        std::fill_n(out, std::min<DWORD>(size, 2), u'\0');
        return 0;
    }
    // The list fits only when its final extra zero fits too, hence the +1.
    if (joined.size() + 1 <= size) {
        std::copy(joined.begin(), joined.end(), out);
        out[joined.size()] = 0;
        return static_cast<DWORD>(joined.size());
    }
    if (size < 2) {
        if (size == 1)
            out[0] = 0;
        return 0;
    }
    // On truncation the last two slots become zeros, so the list still ends with a double zero:
    // names ab and cd join to six units, and with size 5 the buffer gets "ab", then three zeros,
    // and 3 is returned.
    std::copy_n(joined.begin(), size - 2, out);
    out[size - 2] = 0;
    out[size - 1] = 0;
    return size - 2;
}

std::optional<std::u16string> valueOf(LPCWSTR section, LPCWSTR key, LPCWSTR fileName) {
    auto text = readText(fileName);
    if (!text)
        return std::nullopt;
    return platform::ProfileText(*text).Value(Arg(section), Arg(key));
}

} // namespace

namespace platform {

std::u16string ProfileText::Decode(std::string_view bytes) {
    // A leading 0xFF 0xFE marks UTF-16LE text; the remaining bytes are read as 16-bit units, and
    // an odd last byte is dropped by the division. Any other input goes through the ANSI code
    // page.
    if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF && static_cast<unsigned char>(bytes[1]) == 0xFE) {
        ByteReader reader(bytes.data(), bytes.size());
        reader.skip(2);
        return reader.u16string(reader.remaining() / 2);
    }
    return AnsiToWide(bytes);
}

ProfileText::ProfileText(std::u16string_view text) {
    std::vector<Section>& sections = sections_;
    while (!text.empty()) {
        // Lines end at either CR or LF, so a CRLF pair leaves an empty line between them, which
        // the next check skips.
        std::size_t end = text.find_first_of(u"\r\n");
        std::u16string_view line = trim(text.substr(0, end));
        text.remove_prefix(end == std::u16string_view::npos ? text.size() : end + 1);
        if (line.empty() || line.front() == u';')
            continue;
        if (line.front() == u'[') {
            std::size_t close = line.find(u']');
            // A header without ']' keeps the rest of the line as its name, and text after ']' is
            // ignored: "[Ver] x" has close 4, so substr(1, 3) gives "Ver".
            sections.push_back({std::u16string(trim(line.substr(1, close == std::u16string_view::npos ? close : close - 1))), {}});
            continue;
        }
        if (sections.empty())
            continue; // lines before the first section belong to none
        std::size_t eq = line.find(u'=');
        // A line with no '=' becomes a key with an empty value; the line is already trimmed.
        if (eq == std::u16string_view::npos)
            sections.back().entries.push_back({std::u16string(line), {}});
        else
            sections.back().entries.push_back(
                {std::u16string(trim(line.substr(0, eq))), std::u16string(unquote(trim(line.substr(eq + 1))))});
    }
    // Indexed once the entries no longer move; the first of a repeated
    // key, in the first section of its name, is the one Windows reads.
    for (std::size_t i = 0; i < sections.size(); ++i) {
        // Each key is indexed as folded section name, a zero, then folded key. Because emplace
        // keeps an existing key, a later duplicate or a later section of the same name never
        // replaces the first.
        std::u16string name = FoldCase(sections[i].name);
        sectionsByName_[name].push_back(i);
        name += u'\0';
        const std::size_t prefix = name.size();
        for (std::size_t k = 0; k < sections[i].entries.size(); ++k) {
            name.resize(prefix);
            name += FoldCase(sections[i].entries[k].key);
            firstEntry_.emplace(name, std::pair(i, k));
        }
    }
}

std::optional<std::u16string> ProfileText::Value(std::u16string_view section, std::u16string_view key) const {
    // Lookups trim and fold both parts the same way, so "  version " finds [Version].
    std::u16string name = FoldCase(trim(section));
    name += u'\0';
    name += FoldCase(trim(key));
    auto found = firstEntry_.find(name);
    if (found == firstEntry_.end())
        return std::nullopt;
    return sections_[found->second.first].entries[found->second.second].value;
}

// Names come in file order, and a section that appears twice is listed twice.
std::vector<std::u16string> ProfileText::Sections() const {
    std::vector<std::u16string> names;
    for (const auto& s : sections_)
        names.push_back(s.name);
    return names;
}

// Entries of every section sharing the folded name are merged in file order; the pointers stay
// valid only as long as this ProfileText.
std::vector<const ProfileText::Entry*> ProfileText::Entries(std::u16string_view section) const {
    std::vector<const Entry*> entries;
    auto found = sectionsByName_.find(FoldCase(trim(section)));
    if (found == sectionsByName_.end())
        return entries;
    for (std::size_t i : found->second)
        for (const auto& e : sections_[i].entries)
            entries.push_back(&e);
    return entries;
}

std::vector<std::u16string> ProfileText::Keys(std::u16string_view section) const {
    std::vector<std::u16string> names;
    for (const Entry* e : Entries(section))
        names.push_back(e->key);
    return names;
}

} // namespace platform

DWORD GetPrivateProfileStringW(LPCWSTR section, LPCWSTR key, LPCWSTR defaultValue, LPWSTR returned, DWORD size,
                               LPCWSTR fileName) {
    // A null output buffer or file name fails through Fail with ERROR_INVALID_PARAMETER and
    // returns 0.
    if (!returned || !fileName)
        return Fail(ERROR_INVALID_PARAMETER, 0u);
    // A null section lists the section names, and a null key lists the keys of the given section.
    // A file that cannot be read gives an empty list and sets ERROR_FILE_NOT_FOUND.
    if (!section || !key) {
        std::vector<std::u16string> names;
        if (auto text = readText(fileName)) {
            platform::ProfileText profile(*text);
            names = section ? profile.Keys(Arg(section)) : profile.Sections();
        } else {
            SetLastError(ERROR_FILE_NOT_FOUND);
        }
        return copyList(names, returned, size);
    }
    if (auto value = valueOf(section, key, fileName))
        return copyValue(*value, returned, size);
    // The last error is set both for a missing file and for a missing key; the default is copied
    // without its trailing spaces.
    SetLastError(ERROR_FILE_NOT_FOUND);
    std::u16string fallback = Arg(defaultValue);
    while (!fallback.empty() && fallback.back() == u' ')
        fallback.pop_back();
    return copyValue(fallback, returned, size);
}

UINT GetPrivateProfileIntW(LPCWSTR section, LPCWSTR key, INT defaultValue, LPCWSTR fileName) {
    // A null argument, a missing key or an empty value all give the default.
    auto value = section && key && fileName ? valueOf(section, key, fileName) : std::nullopt;
    if (!value || value->empty())
        return static_cast<UINT>(defaultValue);
    std::u16string_view s = trim(*value);
    bool negative = false;
    if (!s.empty() && (s.front() == u'-' || s.front() == u'+')) {
        negative = s.front() == u'-';
        s.remove_prefix(1);
    }
    UINT base = 10;
    // Only a 0x or 0X prefix selects hexadecimal, and parsing stops at the first character that is
    // not a digit, so "0x1Fz" gives 31 and "12ab" gives 12.
    if (s.size() >= 2 && s[0] == u'0' && (s[1] == u'x' || s[1] == u'X')) {
        base = 16;
        s.remove_prefix(2);
    }
    UINT result = 0;
    for (char16_t c : s) {
        UINT digit;
        if (c >= u'0' && c <= u'9')
            digit = c - u'0';
        else if (base == 16 && c >= u'a' && c <= u'f')
            digit = c - u'a' + 10;
        else if (base == 16 && c >= u'A' && c <= u'F')
            digit = c - u'A' + 10;
        else
            break;
        if (digit >= base)
            break;
        // The arithmetic is unsigned, so a value too large wraps modulo 2^32.
        result = result * base + digit;
    }
    // A minus sign negates in unsigned arithmetic: "-1" returns 0xFFFFFFFF.
    return negative ? 0u - result : result;
}
