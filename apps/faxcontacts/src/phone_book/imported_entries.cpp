#include "phone_book/imported_entries.h"

#include "phone_book/input_filters.h"
#include "platform/codepages.h"

namespace {

std::u16string_view Trimmed(std::u16string_view text) {
    constexpr std::u16string_view blanks = u" \t\r\n\v\f\u00a0\u3000";
    std::size_t first = text.find_first_not_of(blanks);
    if (first == std::u16string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// Whether the ANSI code page holds every character, so the stored name reads
// back as it was given.
bool AnsiHoldsAll(std::u16string_view text) {
    BOOL usedDefault = FALSE;
    int bytes = WideCharToMultiByte(CP_THREAD_ACP, WC_NO_BEST_FIT_CHARS, text.data(), static_cast<int>(text.size()),
                                    nullptr, 0, nullptr, &usedDefault);
    return bytes > 0 && !usedDefault;
}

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

bool Utf8Text(std::string_view bytes, std::u16string& text) {
    if (bytes.empty())
        return true;
    int chars = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes.data(), static_cast<int>(bytes.size()),
                                    nullptr, 0);
    if (chars <= 0)
        return false;
    text.assign(static_cast<std::size_t>(chars), u'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes.data(), static_cast<int>(bytes.size()), text.data(),
                        chars);
    return true;
}

} // namespace

void TakeImportedEntry(ImportedEntries& out, std::u16string_view name, std::u16string_view fax) {
    std::u16string kept(Trimmed(name));
    for (char16_t& c : kept)
        if (c < u' ' || c == u'\u007f')
            c = u' ';
    std::u16string number = FilterFaxNumberText(fax);
    if (kept.empty() || number.empty() || !AnsiHoldsAll(kept)) {
        ++out.skipped;
        return;
    }
    out.entries.push_back({std::move(kept), std::move(number)});
}

std::u16string TextOfImportFile(std::string_view bytes) {
    if (bytes.starts_with("\xFF\xFE"))
        return Utf16Text(bytes.substr(2), false);
    if (bytes.starts_with("\xFE\xFF"))
        return Utf16Text(bytes.substr(2), true);
    bytes = bytes.substr(0, bytes.find('\0'));
    if (bytes.starts_with("\xEF\xBB\xBF"))
        bytes.remove_prefix(3);
    std::u16string text;
    if (!Utf8Text(bytes, text))
        return platform::AnsiToWide(bytes);
    return text;
}
