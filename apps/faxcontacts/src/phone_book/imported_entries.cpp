#include "phone_book/imported_entries.h"

#include "ansi_text.h"
#include "phone_book/blanks.h"
#include "phone_book/declared_charsets.h"
#include "phone_book/fax_number_field.h"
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
    if (bytes.starts_with("\xEF\xBB\xBF"))
        bytes.remove_prefix(3);
    if (std::optional<std::u16string> text = DecodedInCodePage(bytes, CP_UTF8))
        return *text;
    return platform::AnsiToWide(bytes);
}
