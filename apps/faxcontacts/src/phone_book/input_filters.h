// What the text boxes of FaxContacts let through: fax numbers, names as the
// device phone book stores them (plain ASCII) and search text.
#pragma once

#include <string>
#include <string_view>

inline constexpr int kNumberFilter = 23;
inline constexpr int kNameFilter = 24;
inline constexpr int kSearchFilter = 25;
inline constexpr int kNoFilter = -1;

inline constexpr char16_t kCtrlC = 3;
inline constexpr char16_t kBackspace = 8;
inline constexpr char16_t kCtrlV = 22;

// Whether a typed character goes to the box; `boxEmpty` matters only for a
// blank in a name box. Any filter kind other than the three takes everything.
bool IsTypedCharAllowed(int filter, char16_t c, bool boxEmpty);

// The pasted text with only the characters of each paste set kept, in order.
std::u16string FilterFaxNumberText(std::u16string_view text);
std::u16string FilterNameText(std::u16string_view text);
std::u16string FilterSearchText(std::u16string_view text);
std::u16string FilterPastedText(int filter, std::u16string_view text);
