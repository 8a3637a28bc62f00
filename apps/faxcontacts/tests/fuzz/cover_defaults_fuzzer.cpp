// libFuzzer target for the cover defaults file "phonebook.dat": what a
// file gives is always a setting the dialog could have made, a damaged file
// is repaired to one that reads whole, and it writes back and reads again
// the same.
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
    const std::span<const std::uint8_t> input(data, size);
    if (!DecodeCoverDefaults(input))
        return 0;
    // What a damaged file is written back as reads whole, as the same bytes.
    bool damaged = false;
    const auto sound = SoundCoverDefaults(input, damaged);
    bool again = true;
    if (!sound || sound->size() != kCoverDefaultsFileBytes || SoundCoverDefaults(*sound, again) != sound || again)
        std::abort();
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
