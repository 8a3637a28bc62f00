#include "plugin/caller_devmode.h"

#include <optional>
#include <string>

#include "devmode/devmode_layout.h"
#include "model/default_devmode.h"
#include "model/devmode_merge.h"
#include "platform/bytes.h"
#include "platform/text.h"

namespace {

// dmSize and dmDriverExtra, read from the record's fixed header.
std::size_t Extent(const DEVMODEW* dm) {
    std::span<const std::uint8_t> header(reinterpret_cast<const std::uint8_t*>(dm), devmode::pub::kHeaderSize);
    return std::size_t{platform::GetU16LE(header, devmode::pub::dmSize.offset)} +
           platform::GetU16LE(header, devmode::pub::dmDriverExtra.offset);
}

} // namespace

devmode::ConstBytes CallerDevmode(const DEVMODEW* dm) {
    if (dm == nullptr) {
        return {};
    }
    return devmode::ConstBytes(reinterpret_cast<const std::uint8_t*>(dm), Extent(dm));
}

devmode::Bytes CallerDevmode(DEVMODEW* dm) {
    if (dm == nullptr) {
        return {};
    }
    return devmode::Bytes(reinterpret_cast<std::uint8_t*>(dm), Extent(dm));
}

std::vector<BYTE> DefaultDevmodeWith(LPCWSTR deviceName, const DEVMODEW* incoming, bool& merged) {
    std::vector<BYTE> dm(devmode::kDevmodeSize, 0);
    std::optional<std::u16string_view> name;
    if (deviceName != nullptr) {
        name = std::u16string_view(deviceName, platform::WideLength(deviceName));
    }
    if (!InitDefaultDevmode(dm, name)) {
        return {};
    }
    merged = incoming == nullptr || MergePrinterDevmode(dm, CallerDevmode(incoming)) != FALSE;
    return dm;
}
