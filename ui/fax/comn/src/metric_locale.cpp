// Whether the user's country uses A4 paper.
#include <cstdlib>
#include <vector>

#include "faxcomn/os_interface.h"
#include "platform/codepages.h"
#include "platform/machine_settings.h"

namespace {

// The Americas' Letter countries: the United States and Canada, and the
// telephone codes 50..59 and 500..599.
bool IsLetterCountry(long country) {
    return country == 1 || country == 2 || (country >= 50 && country <= 59) || (country >= 500 && country <= 599);
}

} // namespace

BOOL IsMetricLocale(int countryChars) {
    if (countryChars <= 0)
        return FALSE;
    std::vector<WCHAR> wide(static_cast<std::size_t>(countryChars), 0);
    if (GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_ICOUNTRY, wide.data(), countryChars) <= 0)
        return FALSE;
    // One byte more than the text can fill, so that the number always ends.
    std::vector<char> digits(static_cast<std::size_t>(countryChars) + 1, 0);
    if (WideCharToMultiByte(CP_OEMCP, 0, wide.data(), -1, digits.data(), countryChars, nullptr, nullptr) <= 0)
        return FALSE;
    return IsLetterCountry(std::strtol(digits.data(), nullptr, 10)) ? FALSE : TRUE;
}
