// The whole printer device mode (public DEVMODEW + private part, 5,064
// bytes) as the drivers and the settings model hold it: a byte image in the
// shared layout, read and written field by field through devmode_layout.h.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "devmode_layout.h"
#include "platform/records.h"

namespace devmode {

class PrinterDevmode {
public:
    PrinterDevmode() { bytes_.fill(0); }

    // The first min(data.size(), 5,064) bytes of `data`; the rest stays zero.
    static PrinterDevmode FromBytes(ConstBytes data);
    // Writes all 5,064 bytes; false (and nothing written) when `out` is smaller.
    bool WriteTo(Bytes out) const;

    Bytes bytes() { return bytes_; }
    ConstBytes bytes() const { return bytes_; }
    Bytes priv() { return Bytes(bytes_).subspan(kPublicSize); }
    ConstBytes priv() const { return ConstBytes(bytes_).subspan(kPublicSize); }
    Bytes watermark() { return Get(priv(), priv::WatermarkData); }
    ConstBytes watermark() const { return Get(priv(), priv::WatermarkData); }

    // The public part as the Windows record, field by field.
    DEVMODEW Public() const;
    void SetPublic(const DEVMODEW& dm);

    // dmDriverVersion 0x600, dmSpecVersion 0x401, dmDriverExtra 4,844 and "PRIV".
    bool IsFullFormat() const;

private:
    std::array<std::uint8_t, kDevmodeSize> bytes_;
};

// Public DEVMODEW <-> its 220 bytes; a read from fewer bytes sees zero for
// what is missing, a write into fewer bytes fails without writing.
DEVMODEW ReadPublicDevmode(ConstBytes data);
bool WritePublicDevmode(const DEVMODEW& dm, Bytes out);

} // namespace devmode
