// libFuzzer target for the cover defaults file "phonebook.dat": what a
// file gives is always a setting the dialog could have made, and it writes
// back and reads again the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "cover/cover_defaults.h"
#include "platform_testing/temp_machine.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The ANSI code page comes from the machine's settings.
    static platform_testing::TempMachine machine;
    ResetCoverSettings();
    if (!DecodeCoverDefaults(std::span<const std::uint8_t>(data, size)))
        return 0;
    if ((g_nCoverSaveDefault != 0 && g_nCoverSaveDefault != 1) ||
        (g_nCoverStyle != 0 && (g_nCoverStyle < 15 || g_nCoverStyle > 17)) || g_nCoverLanguage < 0 ||
        g_nCoverLanguage > 14)
        std::abort();
    const auto to = g_strCoverTo, from = g_strCoverFrom, subject = g_strCoverSubject, note = g_strCoverNote;
    const int save = g_nCoverSaveDefault, style = g_nCoverStyle, language = g_nCoverLanguage;
    const auto bytes = EncodeCoverDefaults();
    ResetCoverSettings();
    if (!DecodeCoverDefaults(bytes) || g_strCoverTo != to || g_strCoverFrom != from || g_strCoverSubject != subject ||
        g_strCoverNote != note || g_nCoverSaveDefault != save || g_nCoverStyle != style ||
        g_nCoverLanguage != language)
        std::abort();
    return 0;
}
