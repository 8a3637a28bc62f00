// A device mode in the shared layout for the driver tests: public part of a
// printer or fax job and a chosen private part.
#pragma once

#include <cstdint>
#include <vector>

#include "devmode/devmode_layout.h"
#include "devmode/devmode_rules.h"
#include "devmode/printer_devmode.h"

namespace testdm {

// Full-size device mode with the default private part.
inline devmode::PrinterDevmode Make(std::int16_t paper = 9, std::int16_t yRes = 200, std::int16_t orient = 1) {
    using namespace devmode;
    PrinterDevmode dm;
    Bytes b = dm.bytes();
    Set(b, pub::dmSpecVersion, static_cast<std::int16_t>(kSpecVersion));
    Set(b, pub::dmDriverVersion, static_cast<std::int16_t>(kDriverVersion));
    Set(b, pub::dmSize, static_cast<std::int16_t>(kPublicSize));
    Set(b, pub::dmDriverExtra, static_cast<std::int16_t>(kPrivateSize));
    Set(b, pub::dmOrientation, orient);
    Set(b, pub::dmPaperSize, paper);
    Set(b, pub::dmYResolution, yRes);
    Set(b, pub::dmScale, 100);
    Set(b, pub::dmCopies, 1);
    WriteDefaultPrivatePart(dm.priv(), u"Default", kNoWatermarkName);
    return dm;
}

inline std::vector<std::uint8_t> Bytes(const devmode::PrinterDevmode& dm) {
    std::vector<std::uint8_t> out(devmode::kDevmodeSize);
    dm.WriteTo(out);
    return out;
}

} // namespace testdm
