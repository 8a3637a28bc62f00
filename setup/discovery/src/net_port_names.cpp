#include "setup_discovery/net_port_names.h"

#include <algorithm>

#include "platform/format.h"

std::u16string NetPortNameForRow(std::u16string_view nextFree, std::size_t row) {
    if (nextFree.size() <= kNetPortBase.size() || !nextFree.starts_with(kNetPortBase))
        return {};
    const std::u16string_view digits = nextFree.substr(kNetPortBase.size());
    if (digits.size() > 6 || !std::all_of(digits.begin(), digits.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; }))
        return {};
    if (row == 0)
        return std::u16string(nextFree);
    long long number = 0;
    for (char16_t c : digits)
        number = number * 10 + (c - u'0');
    number += static_cast<long long>(row);
    return platform::Format(u"%s%.3d", std::u16string(kNetPortBase), static_cast<int>(number));
}
