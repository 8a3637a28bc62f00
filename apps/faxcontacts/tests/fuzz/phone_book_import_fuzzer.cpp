// libFuzzer target for imported address-book files: the file's bytes as
// text, then both readers (CSV and vCard) over it.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "phone_book/csv_import.h"
#include "phone_book/vcard_import.h"
#include "platform_testing/temp_machine.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The code pages read the machine's settings.
    static platform_testing::TempMachine machine;
    const std::u16string text = TextOfImportFile(std::string_view(reinterpret_cast<const char*>(data), size));
    (void)EntriesFromCsv(text, u"Name");
    (void)EntriesFromVCard(text);
    return 0;
}
