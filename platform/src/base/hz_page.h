// HZ-GB-2312 (code page 52936), the 7-bit form of GB2312 that mail and news
// carried: "~{" starts GB2312 text written as pairs of bytes 0x21-0x7E, "~}"
// returns to ASCII, "~~" is a tilde, and a "~" ending a line joins the next.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// The same text in GB2312's 8-bit form, as code page 936 reads it: each pair
// of the GB2312 stretches with its high bits set. What HZ does not allow (an
// unknown "~" sequence, a byte beyond 7 bits, half a pair) becomes the byte
// 0xFF, which 936 never holds, so the converter reading the result reports
// it as it reports any invalid byte.
std::string EightBitOfHz(std::string_view hz);

} // namespace platform
