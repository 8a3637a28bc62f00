#include <algorithm>

#include "platform/machine_settings.h"

namespace platform {
namespace {

struct WindowsLanguage {
    LANGID language;
    UINT ansiCodePage;
    UINT oemCodePage;
    DWORD country; // its telephone country code
};

// The Windows of the package's languages, each as it is sold in the country
// of its language.
constexpr WindowsLanguage kWindows[] = {
    {0x0409, 1252, 437, 1},   // English, United States
    {0x0804, 936, 936, 86},   // Chinese, People's Republic
    {0x0404, 950, 950, 886},  // Chinese, Taiwan
    {0x0419, 1251, 866, 7},   // Russian
    {0x0411, 932, 932, 81},   // Japanese
    {0x0401, 1256, 720, 966}, // Arabic, Saudi Arabia
    {0x040C, 1252, 850, 33},  // French, France
    {0x0410, 1252, 850, 39},  // Italian, Italy
    {0x0C0A, 1252, 850, 34},  // Spanish, Spain (its modern sort)
    {0x041D, 1252, 850, 46},  // Swedish, Sweden
    {0x0414, 1252, 850, 47},  // Norwegian (Bokmål)
    {0x040D, 1255, 862, 972}, // Hebrew
    {0x0407, 1252, 850, 49},  // German, Germany
    {0x041F, 1254, 857, 90},  // Turkish
};

} // namespace

bool UseWindowsOfLanguage(MachineSettings& settings, LANGID language) {
    const auto* found = std::find_if(std::begin(kWindows), std::end(kWindows),
                                     [&](const WindowsLanguage& w) { return w.language == language; });
    if (found == std::end(kWindows))
        return false;
    settings.userLanguage = settings.systemLanguage = language;
    settings.ansiCodePage = found->ansiCodePage;
    settings.oemCodePage = found->oemCodePage;
    settings.country = found->country;
    return true;
}

} // namespace platform
