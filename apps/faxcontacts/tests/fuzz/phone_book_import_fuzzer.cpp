// libFuzzer target for imported address-book files: both readers over the
// file's bytes, the CSV reader through the file's text.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "phone_book/csv_import.h"
#include "phone_book/vcard_import.h"
#include "platform_testing/temp_machine.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The code pages read the machine's settings.
    static platform_testing::TempMachine machine;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    (void)EntriesFromCsv(TextOfImportFile(bytes));
    (void)EntriesFromVCard(bytes);
    return 0;
}
