// Lines of text broken where the Unicode line-breaking rules allow, as
// Windows breaks them: between words, between ideographs, after a hyphen,
// never before a closing mark.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win_types.h"

namespace platform::windows {

// The width a stretch of text takes, in pixels.
using TextWidth = std::function<LONG(std::u16string_view)>;

// The paragraph `text` (no line feeds) in lines at most `width` wide: each
// line runs to the last break that still fits, the spaces at its end left
// off (they hang past the edge); a stretch that has no break and is wider
// than `width` stands on a line of its own, wider than it.
std::vector<std::u16string_view> WrapParagraph(std::u16string_view text, LONG width, const TextWidth& measure);

// The lines DrawTextW draws of `text` in a rectangle `width` wide with the
// font selected into `hdc` (mnemonic marks taken out unless DT_NOPREFIX).
std::vector<std::u16string> DrawnLines(HDC hdc, std::u16string_view text, UINT format, LONG width);

} // namespace platform::windows
