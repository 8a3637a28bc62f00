#include "printer_devmode.h"

#include <algorithm>

namespace devmode {

PrinterDevmode PrinterDevmode::FromBytes(ConstBytes data) {
    PrinterDevmode dm;
    std::size_t n = std::min(data.size(), kDevmodeSize);
    std::copy_n(data.begin(), n, dm.bytes_.begin());
    return dm;
}

bool PrinterDevmode::WriteTo(Bytes out) const {
    if (out.size() < kDevmodeSize) {
        return false;
    }
    std::copy(bytes_.begin(), bytes_.end(), out.begin());
    return true;
}

DEVMODEW PrinterDevmode::Public() const { return ReadPublicDevmode(bytes()); }

void PrinterDevmode::SetPublic(const DEVMODEW& dm) { WritePublicDevmode(dm, bytes()); }

bool PrinterDevmode::IsFullFormat() const {
    return static_cast<std::uint16_t>(Get(bytes(), pub::dmDriverVersion)) == kDriverVersion &&
           static_cast<std::uint16_t>(Get(bytes(), pub::dmSpecVersion)) == kSpecVersion &&
           static_cast<std::uint16_t>(Get(bytes(), pub::dmDriverExtra)) == kPrivateSize &&
           Get(priv(), priv::Signature) == kPrivSignature;
}

namespace {

template <std::size_t N>
void ReadChars(ConstBytes data, WideTextField f, WCHAR (&out)[N]) {
    static_assert(N > 0);
    for (std::size_t i = 0; i < N && i < f.units; ++i) {
        out[i] = static_cast<WCHAR>(Get(data, I16Field{f.offset + i * 2}));
    }
}

template <std::size_t N>
void WriteChars(Bytes out, WideTextField f, const WCHAR (&in)[N]) {
    for (std::size_t i = 0; i < N && i < f.units; ++i) {
        Set(out, I16Field{f.offset + i * 2}, static_cast<std::int16_t>(in[i]));
    }
}

WORD U16(ConstBytes d, I16Field f) { return static_cast<WORD>(Get(d, f)); }

} // namespace

DEVMODEW ReadPublicDevmode(ConstBytes data) {
    using namespace pub;
    DEVMODEW dm{};
    ReadChars(data, dmDeviceName, dm.dmDeviceName);
    dm.dmSpecVersion = U16(data, dmSpecVersion);
    dm.dmDriverVersion = U16(data, dmDriverVersion);
    dm.dmSize = U16(data, dmSize);
    dm.dmDriverExtra = U16(data, dmDriverExtra);
    dm.dmFields = Get(data, dmFields);
    dm.dmOrientation = Get(data, dmOrientation);
    dm.dmPaperSize = Get(data, dmPaperSize);
    dm.dmPaperLength = Get(data, dmPaperLength);
    dm.dmPaperWidth = Get(data, dmPaperWidth);
    dm.dmScale = Get(data, dmScale);
    dm.dmCopies = Get(data, dmCopies);
    dm.dmDefaultSource = Get(data, dmDefaultSource);
    dm.dmPrintQuality = Get(data, dmPrintQuality);
    dm.dmColor = Get(data, dmColor);
    dm.dmDuplex = Get(data, dmDuplex);
    dm.dmYResolution = Get(data, dmYResolution);
    dm.dmTTOption = Get(data, dmTTOption);
    dm.dmCollate = Get(data, dmCollate);
    ReadChars(data, dmFormName, dm.dmFormName);
    dm.dmLogPixels = U16(data, dmLogPixels);
    dm.dmBitsPerPel = Get(data, dmBitsPerPel);
    dm.dmPelsWidth = Get(data, dmPelsWidth);
    dm.dmPelsHeight = Get(data, dmPelsHeight);
    dm.dmNup = Get(data, dmNup);
    dm.dmDisplayFrequency = Get(data, dmDisplayFrequency);
    dm.dmICMMethod = Get(data, dmICMMethod);
    dm.dmICMIntent = Get(data, dmICMIntent);
    dm.dmMediaType = Get(data, dmMediaType);
    dm.dmDitherType = Get(data, dmDitherType);
    dm.dmReserved1 = Get(data, dmReserved1);
    dm.dmReserved2 = Get(data, dmReserved2);
    dm.dmPanningWidth = Get(data, dmPanningWidth);
    dm.dmPanningHeight = Get(data, dmPanningHeight);
    return dm;
}

bool WritePublicDevmode(const DEVMODEW& dm, Bytes out) {
    if (out.size() < kPublicSize) {
        return false;
    }
    using namespace pub;
    auto s16 = [&](I16Field f, int v) { Set(out, f, static_cast<std::int16_t>(v)); };
    WriteChars(out, dmDeviceName, dm.dmDeviceName);
    s16(dmSpecVersion, dm.dmSpecVersion);
    s16(dmDriverVersion, dm.dmDriverVersion);
    s16(dmSize, dm.dmSize);
    s16(dmDriverExtra, dm.dmDriverExtra);
    Set(out, dmFields, dm.dmFields);
    s16(dmOrientation, dm.dmOrientation);
    s16(dmPaperSize, dm.dmPaperSize);
    s16(dmPaperLength, dm.dmPaperLength);
    s16(dmPaperWidth, dm.dmPaperWidth);
    s16(dmScale, dm.dmScale);
    s16(dmCopies, dm.dmCopies);
    s16(dmDefaultSource, dm.dmDefaultSource);
    s16(dmPrintQuality, dm.dmPrintQuality);
    s16(dmColor, dm.dmColor);
    s16(dmDuplex, dm.dmDuplex);
    s16(dmYResolution, dm.dmYResolution);
    s16(dmTTOption, dm.dmTTOption);
    s16(dmCollate, dm.dmCollate);
    WriteChars(out, dmFormName, dm.dmFormName);
    s16(dmLogPixels, dm.dmLogPixels);
    Set(out, dmBitsPerPel, dm.dmBitsPerPel);
    Set(out, dmPelsWidth, dm.dmPelsWidth);
    Set(out, dmPelsHeight, dm.dmPelsHeight);
    Set(out, dmNup, dm.dmNup);
    Set(out, dmDisplayFrequency, dm.dmDisplayFrequency);
    Set(out, dmICMMethod, dm.dmICMMethod);
    Set(out, dmICMIntent, dm.dmICMIntent);
    Set(out, dmMediaType, dm.dmMediaType);
    Set(out, dmDitherType, dm.dmDitherType);
    Set(out, dmReserved1, dm.dmReserved1);
    Set(out, dmReserved2, dm.dmReserved2);
    Set(out, dmPanningWidth, dm.dmPanningWidth);
    Set(out, dmPanningHeight, dm.dmPanningHeight);
    return true;
}

} // namespace devmode
