#include "phone_book/imported_entries.h"

#include <algorithm>

#include "ansi_text.h"
#include "phone_book/blanks.h"
#include "phone_book/declared_charsets.h"
#include "phone_book/fax_number_field.h"
#include "phone_book/unmarked_text.h"
#include "platform/codepages.h"

namespace {

std::u16string Utf16Text(std::string_view bytes, bool bigEndian) {
    std::u16string text;
    text.reserve(bytes.size() / 2);
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        auto first = static_cast<unsigned char>(bytes[i]);
        auto second = static_cast<unsigned char>(bytes[i + 1]);
        text += static_cast<char16_t>(bigEndian ? (first << 8) | second : (second << 8) | first);
    }
    return text.substr(0, text.find(u'\0'));
}

} // namespace

void TakeImportedEntry(ImportedEntries& out, std::u16string_view name, std::u16string_view numberField) {
    std::u16string kept(TrimmedBlanks(name));
    for (char16_t& c : kept)
        if (c < u' ' || c == u'\u007f')
            c = u' ';
    std::optional<std::u16string> number = FaxNumberOfField(numberField);
    if (kept.empty() || !number || !AnsiHoldsAll(kept)) {
        ++out.skipped;
        return;
    }
    out.entries.push_back({std::move(kept), std::move(*number)});
}

std::u16string TextOfImportFile(std::string_view bytes) {
    if (bytes.starts_with("\xFF\xFE"))
        return Utf16Text(bytes.substr(2), false);
    if (bytes.starts_with("\xFE\xFF"))
        return Utf16Text(bytes.substr(2), true);
    bytes = bytes.substr(0, bytes.find('\0'));
    if (bytes.starts_with("\xEF\xBB\xBF")) {
        // The mark says UTF-8 whatever the bytes hold: a byte that is not
        // comes in as U+FFFD and refuses only its own line.
        bytes.remove_prefix(3);
        const int length = static_cast<int>(bytes.size());
        const int chars = bytes.empty() ? 0 : MultiByteToWideChar(CP_UTF8, 0, bytes.data(), length, nullptr, 0);
        std::u16string text(static_cast<std::size_t>(std::max(chars, 0)), u'\0');
        if (chars > 0)
            MultiByteToWideChar(CP_UTF8, 0, bytes.data(), length, text.data(), chars);
        return text;
    }
    if (CodePageOfUnmarkedText(bytes) == CP_UTF8)
        return DecodedInCodePage(bytes, CP_UTF8).value_or(u"");
    return platform::AnsiToWide(bytes);
}
