#include "setup_discovery/device_addresses.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "setup_engine/system_checks.h"

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// One part of a dotted address: 0, or 1 to 255 written without a leading zero.
bool IsAddressPart(std::string_view part, bool first) {
    if (part.empty() || part.size() > 3 || !std::all_of(part.begin(), part.end(), IsDigit))
        return false;
    if (part.size() > 1 && part[0] == '0')
        return false;
    int value = 0;
    for (char c : part)
        value = value * 10 + (c - '0');
    return value <= 255 && !(first && value == 0);
}

} // namespace

bool IsDeviceIPv4Address(std::string_view text) {
    if (text == "255.255.255.255")
        return false;
    std::string_view rest = text;
    for (int i = 0; i < 4; ++i) {
        const std::size_t dot = rest.find('.');
        const bool last = i == 3;
        if (last != (dot == std::string_view::npos))
            return false;
        if (!IsAddressPart(rest.substr(0, dot), i == 0))
            return false;
        rest = last ? std::string_view() : rest.substr(dot + 1);
    }
    return true;
}

namespace {

bool IsHostNameCharacter(char c) { return IsDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-'; }

bool IsHostNameUpTo(std::string_view text, std::size_t maxChars) {
    return !text.empty() && text.size() <= maxChars && std::all_of(text.begin(), text.end(), IsHostNameCharacter);
}

bool IsDigitsOnly(std::string_view text) { return std::all_of(text.begin(), text.end(), IsDigit); }

} // namespace

bool IsHostNameText(std::string_view text) { return IsHostNameUpTo(text, 15); }

bool IsDeviceName(std::string_view text) {
    if (IsDeviceIPv4Address(text))
        return true;
    return IsHostNameText(text) && !IsDigitsOnly(text);
}

bool IsAnnouncedPrinterName(std::string_view text, std::size_t maxChars) {
    if (IsDeviceIPv4Address(text))
        return true;
    return IsHostNameUpTo(text, maxChars) && text.front() != '-' && text.back() != '-' && !IsDigitsOnly(text);
}

bool IsAcceptedPrinterAddress(std::u16string_view text) {
    if (text.empty())
        return false;
    const bool ascii = std::all_of(text.begin(), text.end(), [](char16_t c) { return c < 0x80; });
    if (ascii) {
        const std::string narrow(text.begin(), text.end());
        if (IsDeviceName(narrow))
            return true;
        if (std::all_of(narrow.begin(), narrow.end(), IsDigit))
            return false;
    }
    const std::u16string terminated(text);
    return IsIPv6Address(terminated.c_str()) == 1;
}
