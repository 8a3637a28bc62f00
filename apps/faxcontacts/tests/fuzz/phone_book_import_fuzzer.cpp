// libFuzzer target for imported address-book files: both readers over the
// file's bytes, the CSV reader through the file's text.
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string_view>

#include "phone_book/csv_import.h"
#include "phone_book/vcard_import.h"
#include "platform/machine_settings.h"
#include "platform_testing/temp_machine.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The code pages read the machine's settings.
    static platform_testing::TempMachine machine;
    // The ANSI code page goes with the input's length, so the double-byte
    // machines' readings are fuzzed as well as the single-byte one.
    static constexpr UINT kCodePages[] = {1252, 932, 936, 949, 950};
    static UINT current = 0;
    const UINT codePage = kCodePages[size % std::size(kCodePages)];
    if (codePage != current) {
        platform::MachineSettings settings = platform::GetMachineSettings();
        settings.ansiCodePage = codePage;
        platform::SetMachineSettings(settings);
        current = codePage;
    }
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    (void)EntriesFromCsv(TextOfImportFile(bytes));
    (void)EntriesFromVCard(bytes);
    return 0;
}
