#include "windows/line_breaks.h"

#include <memory>

#include "libraries/drawing_libraries.h"

namespace platform::windows {
namespace {

// One line break iterator per thread, made on the thread's first use: the
// rules load once, and each text is only set into it.
struct Iterator {
    UBreakIterator* it = nullptr;
    ~Iterator() {
        if (it)
            ubrk_close(it);
    }
};

// The offsets where a line may start after the first, ascending; the last
// is the text's end.
std::vector<std::size_t> BreakOffsets(std::u16string_view text) {
    std::vector<std::size_t> offsets;
    thread_local Iterator iterator;
    UErrorCode status = U_ZERO_ERROR;
    if (!iterator.it)
        iterator.it = ubrk_open(UBRK_LINE, "", nullptr, 0, &status);
    if (iterator.it && U_SUCCESS(status))
        ubrk_setText(iterator.it, text.data(), static_cast<int32_t>(text.size()), &status);
    if (iterator.it && U_SUCCESS(status)) {
        ubrk_first(iterator.it);
        for (int32_t at = ubrk_next(iterator.it); at != UBRK_DONE; at = ubrk_next(iterator.it))
            offsets.push_back(static_cast<std::size_t>(at));
    }
    if (offsets.empty() || offsets.back() != text.size())
        offsets.push_back(text.size());
    return offsets;
}

std::u16string_view WithoutTrailingSpaces(std::u16string_view line) {
    while (!line.empty() && (line.back() == u' ' || line.back() == u'\u3000'))
        line.remove_suffix(1);
    return line;
}

} // namespace

std::vector<std::u16string_view> WrapParagraph(std::u16string_view text, LONG width, const TextWidth& measure) {
    std::vector<std::u16string_view> lines;
    if (text.empty()) {
        lines.push_back(text);
        return lines;
    }
    const std::vector<std::size_t> breaks = BreakOffsets(text);
    std::size_t start = 0, next = 0; // `next`: the first break after `start`
    while (start < text.size()) {
        while (breaks[next] <= start)
            ++next;
        std::size_t end = breaks[next];
        for (std::size_t k = next + 1; k < breaks.size(); ++k) {
            if (measure(WithoutTrailingSpaces(text.substr(start, breaks[k] - start))) > width)
                break;
            end = breaks[k];
        }
        lines.push_back(WithoutTrailingSpaces(text.substr(start, end - start)));
        start = end;
    }
    return lines;
}

} // namespace platform::windows
