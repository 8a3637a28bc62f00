#include "model/devmode_convert.h"

#include <algorithm>

#include "devmode/devmode_layout.h"
#include "model/known_paper.h"

using namespace devmode;

namespace {

WORD U16(ConstBytes dm, I16Field f) { return static_cast<WORD>(Get(dm, f)); }
void SetU16(Bytes dm, I16Field f, WORD v) { Set(dm, f, static_cast<std::int16_t>(v)); }

// The header must be there and dmSize + dmDriverExtra inside the buffer.
bool Holds(ConstBytes dm) {
    if (dm.size() < pub::kHeaderSize) {
        return false;
    }
    std::size_t whole = std::size_t{U16(dm, pub::dmSize)} + U16(dm, pub::dmDriverExtra);
    return whole <= dm.size();
}

} // namespace

WORD GetDevmodeVersion(ConstBytes dm) {
    if (dm.size() < pub::kHeaderSize) {
        return 0;
    }
    switch (U16(dm, pub::dmSize)) {
    case 192:
        return 0x320;
    case 216:
        return 0x400;
    case 224:
        return 0x401;
    default:
        return U16(dm, pub::dmSpecVersion);
    }
}

DWORD ConvertDevmode(Bytes target, ConstBytes source) {
    if (GetDevmodeVersion(target) == 0 || GetDevmodeVersion(source) == 0 || !Holds(target) || !Holds(source)) {
        return 0;
    }
    const WORD targetVersion = GetDevmodeVersion(target);
    WORD driverVersion = U16(target, pub::dmDriverVersion);
    const WORD size = U16(target, pub::dmSize);
    const WORD extra = U16(target, pub::dmDriverExtra);
    if (driverVersion == 0) {
        driverVersion = U16(source, pub::dmDriverVersion);
    }
    const WORD sourceSize = U16(source, pub::dmSize);
    const WORD sourceExtra = U16(source, pub::dmDriverExtra);

    std::size_t publicBytes = std::min(size, sourceSize);
    std::copy_n(source.begin(), publicBytes, target.begin());
    SetU16(target, pub::dmSpecVersion, targetVersion);
    SetU16(target, pub::dmDriverVersion, driverVersion);
    SetU16(target, pub::dmSize, size);
    SetU16(target, pub::dmDriverExtra, extra);

    Bytes targetPrivate = target.subspan(size, extra);
    std::size_t privateBytes = 0;
    if (extra == sourceExtra) {
        std::copy_n(source.begin() + sourceSize, extra, targetPrivate.begin());
        privateBytes = extra;
    } else {
        std::fill(targetPrivate.begin(), targetPrivate.end(), 0);
    }
    return static_cast<DWORD>(publicBytes + privateBytes);
}

BOOL CopyDevmodeOut(ConstBytes working, Bytes out) {
    if (!Holds(working)) {
        return FALSE;
    }
    const std::size_t whole = std::min<std::size_t>(std::size_t{U16(working, pub::dmSize)} +
                                                        U16(working, pub::dmDriverExtra),
                                                    kDevmodeSize);
    if (out.size() < whole) {
        return FALSE;
    }
    std::copy_n(working.begin(), whole, out.begin());
    if (whole >= kPublicSize) {
        MarkPaperSizeFields(out.first(kPublicSize));
    }
    return TRUE;
}

void StampOwnFormat(Bytes dm) {
    SetU16(dm, pub::dmSpecVersion, kSpecVersion);
    SetU16(dm, pub::dmDriverVersion, kDriverVersion);
    SetU16(dm, pub::dmSize, static_cast<WORD>(kPublicSize));
    SetU16(dm, pub::dmDriverExtra, static_cast<WORD>(kPrivateSize));
}
