// The IPv6 address test of the address checks. The forms and their order are
// the installer's own; they differ from the socket library's parser in a few
// places (see the tests), and callers rely on these answers.
#include <algorithm>
#include <regex>
#include <string>

#include "platform/text.h"
#include "setup_engine/system_checks.h"

namespace {

const std::string kH = "[0-9A-Fa-f]{1,4}";
const std::string kV4Part = "(([0-1]?\\d{1,2})|(2[0-4]\\d)|(25[0-5]))";
const std::string kV4 = kV4Part + "\\." + kV4Part + "\\." + kV4Part + "\\." + kV4Part;

const std::regex& Form(int which) {
    static const std::regex forms[] = {
        std::regex(kH + "(:" + kH + "){7}|:(:" + kH + "){1,6}|(" + kH + ":){1,7}:"),
        std::regex("(" + kH + ":){1,6}(:" + kH + "){1,6}"),
        std::regex("(" + kH + "(:" + kH + "){5}|:(:" + kH + "){0,5}):" + kV4),
        std::regex("(" + kH + ":){1,6}(:" + kH + "){0,5}:" + kV4),
    };
    return forms[which];
}

// No text of the accepted forms is longer; a longer one is refused before
// the matcher sees it.
constexpr std::size_t kLongestAddress = 64;

} // namespace

int IsIPv6Address(const WCHAR* text) {
    if (text == nullptr || text[0] == 0)
        return 0;
    std::u16string_view wide(text, platform::WideLength(text, kLongestAddress + 1));
    if (wide.size() > kLongestAddress)
        return 0;
    constexpr std::u16string_view kAllowed = u"0123456789abcdefABCDEF:.";
    if (wide.find_first_not_of(kAllowed) != std::u16string_view::npos)
        return 0;
    const std::string address(wide.begin(), wide.end());
    const auto colons = std::count(address.begin(), address.end(), ':');
    // Every form has two colons at least ("::", "a::b", "::1.2.3.4"), so a
    // host name or IPv4 address needs no matcher.
    if (colons < 2 || colons > 8)
        return 0;
    if (std::regex_match(address, Form(0)))
        return 1;
    if (colons > 7)
        return 0;
    if (std::regex_match(address, Form(1)))
        return 1;
    if (colons > 6)
        return 0;
    return std::regex_match(address, Form(2)) || std::regex_match(address, Form(3)) ? 1 : 0;
}
