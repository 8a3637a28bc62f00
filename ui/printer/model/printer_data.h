// Values the plug-in keeps on the printer queue. Each is a pair: a REG_DWORD
// size value holding the byte count and a REG_BINARY data value.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "devmode/record_fields.h"
#include "platform/win_types.h"

inline constexpr std::size_t kMaxValueNameChars = 259;

struct PrinterDataPair {
    std::u16string dataName;
    std::u16string sizeName;
};

// "PrinterData" / "PrinterDataSize".
PrinterDataPair PrinterDataPairNames();
// "PrivateDevmodeData" / "PrivateDevmodeDataSize", each with the user suffix
// (names cut to 259 characters).
PrinterDataPair PrivateDevmodePairNames(std::u16string_view userSuffix);

// TRUE when both values were set: first the size (4 bytes), then the data.
BOOL WritePrinterDataValue(HANDLE printer, devmode::ConstBytes data, const PrinterDataPair& pair);
// The data value's bytes; none when a value is missing, empty or unreadable,
// or when the data value disagrees with its size value.
std::optional<std::vector<BYTE>> ReadPrinterDataValue(HANDLE printer, const PrinterDataPair& pair);

// The 8-byte record of the upgrade step: u16 version, u16 record size, 4 zero bytes.
struct PrinterDataRecord {
    WORD version;
    WORD size;
};
inline constexpr std::size_t kPrinterDataRecordSize = 8;
inline constexpr WORD kPrinterDataVersion = 0x600;

std::vector<BYTE> BuildPrinterDataRecord();
// None when the stored bytes are shorter than the record's fields.
std::optional<PrinterDataRecord> ParsePrinterDataRecord(devmode::ConstBytes stored);

// The calling user's stored device mode, in our own format; none unless a
// whole 5,064-byte record is stored.
std::optional<std::vector<BYTE>> ReadPrivateDevmodeData(HANDLE printer);
BOOL WritePrivateDevmodeData(HANDLE printer, devmode::ConstBytes dm);
