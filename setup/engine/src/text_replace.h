#pragma once

#include <string>
#include <string_view>

// Replaces every occurrence of `marker` in `text` by `value`; text put in is
// not searched again.
void ReplaceAll(std::u16string& text, std::u16string_view marker, std::u16string_view value);
