#include "devmode/devmode_intake.h"

#include <algorithm>

using namespace devmode;

namespace {

constexpr DWORD kPanningWidth = 0x08000000;
constexpr DWORD kPanningHeight = 0x10000000;

// The public fields behind the header with their dmFields bits (0: none).
// Older records end earlier: 0x320 ones before dmICMMethod, 0x400 ones
// before dmPanningWidth, and a record may end inside dmFormName.
struct PublicField {
    DWORD bit;
    std::size_t offset;
    std::size_t size;
};
constexpr PublicField kPublicFields[] = {
    {DM_ORIENTATION, pub::dmOrientation.offset, 2},   {DM_PAPERSIZE, pub::dmPaperSize.offset, 2},
    {DM_PAPERLENGTH, pub::dmPaperLength.offset, 2},   {DM_PAPERWIDTH, pub::dmPaperWidth.offset, 2},
    {DM_SCALE, pub::dmScale.offset, 2},               {DM_COPIES, pub::dmCopies.offset, 2},
    {DM_DEFAULTSOURCE, pub::dmDefaultSource.offset, 2}, {DM_PRINTQUALITY, pub::dmPrintQuality.offset, 2},
    {DM_COLOR, pub::dmColor.offset, 2},               {DM_DUPLEX, pub::dmDuplex.offset, 2},
    {DM_YRESOLUTION, pub::dmYResolution.offset, 2},   {DM_TTOPTION, pub::dmTTOption.offset, 2},
    {DM_COLLATE, pub::dmCollate.offset, 2},           {DM_FORMNAME, pub::dmFormName.offset, pub::dmFormName.size()},
    {DM_LOGPIXELS, pub::dmLogPixels.offset, 2},       {DM_BITSPERPEL, pub::dmBitsPerPel.offset, 4},
    {DM_PELSWIDTH, pub::dmPelsWidth.offset, 4},       {DM_PELSHEIGHT, pub::dmPelsHeight.offset, 4},
    {DM_DISPLAYFLAGS | DM_NUP, pub::dmNup.offset, 4}, {DM_DISPLAYFREQUENCY, pub::dmDisplayFrequency.offset, 4},
    {DM_ICMMETHOD, pub::dmICMMethod.offset, 4},       {DM_ICMINTENT, pub::dmICMIntent.offset, 4},
    {DM_MEDIATYPE, pub::dmMediaType.offset, 4},       {DM_DITHERTYPE, pub::dmDitherType.offset, 4},
    {0, pub::dmReserved1.offset, 4},                  {0, pub::dmReserved2.offset, 4},
    {kPanningWidth, pub::dmPanningWidth.offset, 4},   {kPanningHeight, pub::dmPanningHeight.offset, 4},
};

std::size_t U16(ConstBytes dm, I16Field f) { return static_cast<std::uint16_t>(Get(dm, f)); }

} // namespace

DevmodeIntake TakeDevmode(ConstBytes caller, ConstBytes defaultPrivate) {
    DevmodeIntake in;
    Bytes out = in.dm.bytes();
    Bytes outPrivate = in.dm.priv();
    std::copy_n(defaultPrivate.begin(), std::min(defaultPrivate.size(), kPrivateSize), outPrivate.begin());
    if (caller.size() < pub::kHeaderSize) {
        // Not even the size fields are there: nothing of it is trusted.
        return in;
    }
    in.taken = true;
    const std::size_t callerPublic = U16(caller, pub::dmSize);
    const std::size_t callerPrivate = U16(caller, pub::dmDriverExtra);
    const std::size_t held = std::min(callerPublic, caller.size());

    std::copy_n(caller.begin(), std::min(held, pub::dmDeviceName.size()), out.begin());
    Set(out, pub::dmSpecVersion, static_cast<std::int16_t>(kSpecVersion));
    Set(out, pub::dmDriverVersion, Get(caller, pub::dmDriverVersion));
    Set(out, pub::dmSize, static_cast<std::int16_t>(kPublicSize));
    Set(out, pub::dmDriverExtra, static_cast<std::int16_t>(kPrivateSize));
    DWORD fields = held >= pub::dmFields.offset + 4 ? Get(caller, pub::dmFields) : 0;
    for (const PublicField& f : kPublicFields) {
        if (f.offset + f.size <= held) {
            std::copy_n(caller.begin() + f.offset, f.size, out.begin() + f.offset);
        } else {
            fields &= ~f.bit;
        }
    }
    Set(out, pub::dmFields, fields);

    if (callerPrivate == kPrivateSize && caller.size() >= callerPublic + kPrivateSize &&
        Get(caller.subspan(callerPublic), priv::Signature) == kPrivSignature) {
        std::copy_n(caller.begin() + callerPublic, kPrivateSize, outPrivate.begin());
        in.privateTaken = true;
    }
    return in;
}
