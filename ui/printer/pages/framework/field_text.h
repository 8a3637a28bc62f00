// The text rules of the pages' number and name fields, apart from any window.
#pragma once

#include <string>
#include <string_view>

namespace page_text {

// Without leading and trailing spaces (U+0020 and the ideographic U+3000).
std::u16string Trim(std::u16string_view text);
// A space of either kind inside the text.
bool HasSpace(std::u16string_view text);
// Digits only; with negatives also an optional leading '-' (never "-" alone).
bool IsIntegerText(std::u16string_view text, bool negatives);
// Digits with at most one '.', not starting with '.'.
bool IsDecimalText(std::u16string_view text);
// Characters after the first '.'; 0 when there is none or the text starts with it.
int DigitsAfterSeparator(std::u16string_view text);
// ',' into '.', or back.
std::u16string CommaToPoint(std::u16string_view text);
std::u16string PointToComma(std::u16string_view text);
// The integer of an integer text, clamped to the int range.
int ParseInt(std::u16string_view text);
double ParseDecimal(std::u16string_view text);
// The value in fixed notation with exactly `decimals` digits after the point,
// through the format "%%.%df" builds.
std::u16string FixedText(double value, int decimals);

// Names of favourites and custom papers may hold none of these characters.
inline constexpr std::u16string_view kForbiddenNameChars = u"<>(),;?:|\\/'.\"*";
bool IsValidName(std::u16string_view name);
// From the last position to the first: the first forbidden character (in
// list order) found in the rest of the name loses its run at the start and
// at the end of that rest ("a/b.c" becomes "abc").
std::u16string StripForbiddenNameChars(std::u16string_view name);

} // namespace page_text
