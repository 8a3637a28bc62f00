/*
 * Stores and reads byte blocks as paired printer-queue values through the SystemCalls table. A
 * 4-byte little-endian size value is written before the data value, and on read the two must agree
 * before any bytes are returned. Sizes are bounded by kMaxValueBytes in both directions, and value
 * names are cut to kMaxValueNameChars. The per-user device mode is kept under names carrying the
 * calling user's suffix. The file also builds and parses the small 8-byte version record.
 */
#include "model/printer_data.h"

#include <new>

#include "devmode/devmode_layout.h"
#include "model/devmode_convert.h"
#include "model/os_helpers.h"
#include "model/system_calls.h"
#include "platform/bytes.h"
#include "platform/registry.h"
#include "platform/win_errors.h"

namespace {

// The largest value we store is a device mode; a size value far beyond it
// is damage, not something to allocate.
constexpr DWORD kMaxValueBytes = 1u << 20;

// Cuts the name only after the suffix is appended, so a long suffix loses its tail rather than the
// fixed prefix.
std::u16string Cut(std::u16string name) {
    if (name.size() > kMaxValueNameChars) {
        name.resize(kMaxValueNameChars);
    }
    return name;
}

} // namespace

PrinterDataPair PrinterDataPairNames() { return {u"PrinterData", u"PrinterDataSize"}; }

PrinterDataPair PrivateDevmodePairNames(std::u16string_view userSuffix) {
    std::u16string suffix(userSuffix);
    return {Cut(u"PrivateDevmodeData" + suffix), Cut(u"PrivateDevmodeDataSize" + suffix)};
}

BOOL WritePrinterDataValue(HANDLE printer, devmode::ConstBytes data, const PrinterDataPair& pair) {
    // Oversized data is refused before either value is touched.
    if (data.size() > kMaxValueBytes) {
        return FALSE;
    }
    ModelSystemCalls calls = SystemCalls();
    BYTE size[4] = {};
    platform::PutU32LE(size, 0, static_cast<std::uint32_t>(data.size()));
    // The data value is written only after the size value was set successfully.
    if (calls.setPrinterData(printer, pair.sizeName.c_str(), REG_DWORD, size, sizeof size) != ERROR_SUCCESS) {
        return FALSE;
    }
    return calls.setPrinterData(printer, pair.dataName.c_str(), REG_BINARY, data.data(),
                                static_cast<DWORD>(data.size())) == ERROR_SUCCESS
               ? TRUE
               : FALSE;
}

std::optional<std::vector<BYTE>> ReadPrinterDataValue(HANDLE printer, const PrinterDataPair& pair) {
    ModelSystemCalls calls = SystemCalls();
    BYTE sizeBytes[4] = {};
    DWORD type = 0;
    DWORD needed = 0;
    // The size value must be exactly 4 bytes; a shorter or longer stored value is treated as
    // missing.
    if (calls.getPrinterData(printer, pair.sizeName.c_str(), &type, sizeBytes, sizeof sizeBytes, &needed) !=
            ERROR_SUCCESS ||
        needed != sizeof sizeBytes) {
        return std::nullopt;
    }
    const DWORD size = platform::GetU32LE(sizeBytes, 0);
    // Zero means nothing is stored, and the upper bound keeps a damaged size from driving a huge
    // allocation.
    if (size == 0 || size > kMaxValueBytes) {
        return std::nullopt;
    }
    try {
        std::vector<BYTE> block(size, 0);
        needed = 0;
        if (calls.getPrinterData(printer, pair.dataName.c_str(), &type, block.data(), size, &needed) !=
                ERROR_SUCCESS ||
            needed != size) {
            return std::nullopt;
        }
        return block;
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

// Yields 8 bytes: the version 0x600, the record size 8, then four zero bytes, all little-endian.
std::vector<BYTE> BuildPrinterDataRecord() {
    std::vector<BYTE> record;
    platform::ByteWriter w(record);
    w.u16le(kPrinterDataVersion);
    w.u16le(static_cast<std::uint16_t>(kPrinterDataRecordSize));
    w.zeros(4);
    return record;
}

std::optional<PrinterDataRecord> ParsePrinterDataRecord(devmode::ConstBytes stored) {
    if (stored.size() < kPrinterDataRecordSize) {
        return std::nullopt;
    }
    platform::ByteReader r(stored);
    PrinterDataRecord rec{};
    // Only the first two fields are read; the four trailing bytes are not checked.
    rec.version = r.u16le();
    rec.size = r.u16le();
    return rec;
}

std::optional<std::vector<BYTE>> ReadPrivateDevmodeData(HANDLE printer) {
    std::optional<std::vector<BYTE>> stored =
        ReadPrinterDataValue(printer, PrivateDevmodePairNames(UserNameSuffix()));
    // Anything but the exact device mode size is refused, whether shorter or longer.
    if (!stored || stored->size() != devmode::kDevmodeSize) {
        return std::nullopt;
    }
    StampOwnFormat(*stored);
    return stored;
}

BOOL WritePrivateDevmodeData(HANDLE printer, devmode::ConstBytes dm) {
    if (dm.size() < devmode::kDevmodeSize) {
        return FALSE;
    }
    // A longer input is cut to its first kDevmodeSize bytes.
    return WritePrinterDataValue(printer, dm.first(devmode::kDevmodeSize),
                                 PrivateDevmodePairNames(UserNameSuffix()));
}
