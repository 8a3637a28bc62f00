#include "base/hz_page.h"

namespace platform {
namespace {

constexpr char kInvalid = '\xFF';

bool IsPairByte(char c) { return c >= 0x21 && c <= 0x7E; }

} // namespace

std::string EightBitOfHz(std::string_view hz) {
    std::string out;
    bool gb = false;
    for (std::size_t i = 0; i < hz.size(); ++i) {
        const char c = hz[i];
        const char next = i + 1 < hz.size() ? hz[i + 1] : '\0';
        if (static_cast<unsigned char>(c) >= 0x80) {
            out += kInvalid;
        } else if (gb) {
            if (c == '~' && next == '}') {
                gb = false;
                ++i;
            } else if (c == '\r' || c == '\n') {
                // A line ends in ASCII: writers that forget the "~}" are read as they meant.
                gb = false;
                out += c;
            } else if (IsPairByte(c) && IsPairByte(next)) {
                out += static_cast<char>(c | 0x80);
                out += static_cast<char>(next | 0x80);
                ++i;
            } else {
                out += kInvalid;
            }
        } else if (c != '~') {
            out += c;
        } else if (next == '{') {
            gb = true;
            ++i;
        } else if (next == '~') {
            out += '~';
            ++i;
        } else if (next == '\n') {
            ++i;
        } else if (next == '\r') {
            i += i + 2 < hz.size() && hz[i + 2] == '\n' ? 2 : 1;
        } else {
            out += kInvalid;
            if (i + 1 < hz.size())
                ++i; // the unknown sequence is one fault
        }
    }
    return out;
}

} // namespace platform
