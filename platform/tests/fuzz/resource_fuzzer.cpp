// libFuzzer target for the readers of outside files: resource containers,
// dialog templates and bitmaps. Seed it with a copy of tests/fixtures/corpus
// (libFuzzer writes new inputs into its first corpus folder).
#include <cstddef>
#include <cstdint>

#include "platform/bitmap_file.h"
#include "platform/icons.h"
#include "platform/resources.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::span<const std::uint8_t> bytes(data, size);
    DWORD error = 0;
    platform::ResourceTable table;
    if (platform::ReadResourceContainer(bytes, table, error))
        for (auto& e : table.entries) {
            platform::DialogTemplate dialog;
            platform::DecodedBitmap bitmap;
            platform::ParseDialogTemplate(e.data, dialog, error);
            platform::DecodePackedDib(e.data, bitmap, error);
            platform::IconImage icon;
            platform::DecodeIconImage(e.data, icon, error);
        }
    platform::DialogTemplate dialog;
    platform::ParseDialogTemplate(bytes, dialog, error);
    platform::DecodedBitmap bitmap;
    platform::DecodeBmpFile(bytes, bitmap, error);
    platform::DecodePackedDib(bytes, bitmap, error);
    platform::IconImage icon;
    platform::DecodeIconImage(bytes, icon, error);
    return 0;
}
