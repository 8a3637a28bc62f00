// Where a tag of the CfgFileLib format ends (shared by the reader and the
// header check).
#pragma once

#include <cstddef>
#include <string_view>

namespace printprops {

constexpr std::size_t kTagUnended = static_cast<std::size_t>(-1); // text ran out first
constexpr std::size_t kTagTooLong = static_cast<std::size_t>(-2);

// `text` starts behind the "<". Returns the index of the ">" that ends the
// tag: the first ">" after the text has shown "childobjs" or "endobj".
std::size_t FindTagEnd(std::string_view text);

} // namespace printprops
