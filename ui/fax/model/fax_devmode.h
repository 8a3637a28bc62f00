// The fax device mode: a public DEVMODEW of 220 bytes and a private part of
// 4,844 bytes that the plug-in keeps zero, and CDevmode, the object that holds
// one and builds the defaults, merges callers' device modes into it,
// validates it and copies it out.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "devmode/record_fields.h"
#include "platform/printer_interface.h"
#include "platform/records.h"

class CPrinterFeatures;

inline constexpr std::size_t kFaxPublicSize = 220;
inline constexpr std::size_t kFaxPrivateSize = 4844;
inline constexpr std::size_t kFaxDevmodeSize = kFaxPublicSize + kFaxPrivateSize; // 5,064
inline constexpr WORD kFaxSpecVersion = 0x0401;
inline constexpr WORD kFaxDriverVersion = 0x0500;
inline constexpr DWORD kFaxDefaultFields = DM_ORIENTATION | DM_PAPERSIZE | DM_PAPERLENGTH | DM_PAPERWIDTH |
                                           DM_COPIES | DM_PRINTQUALITY | DM_COLOR | DM_YRESOLUTION | DM_FORMNAME;
static_assert(kFaxDefaultFields == 0x12D0F);

// dmSize + dmDriverExtra of a device mode (its first 72 bytes).
std::size_t DevmodeExtent(devmode::ConstBytes dm);
// A caller's device mode as bytes: its own dmSize + dmDriverExtra; empty for none.
devmode::ConstBytes CallerFaxDevmode(const DEVMODEW* dm);

// The form name of a fax paper ("A4", "Letter", "Legal"); empty for any other paper.
std::u16string_view FaxFormName(int paperNum);
// The user's country uses A4 (Letter when its code cannot be read).
bool UserCountryIsMetric();

class CDevmode {
public:
    explicit CDevmode(std::u16string driverName) : driverName_(std::move(driverName)) { devmode_.fill(0); }

    // The default device mode into `out` (at least 5,064 bytes); FALSE for
    // an empty driver name or a smaller buffer.
    BOOL GetDefDevmode(devmode::Bytes out) const;
    // The defaults merged with the printer's current device mode.
    void InitDevmode(HANDLE printer);
    // 5,064 (size query), IDOK or -1.
    LONG DevmodeOperation(DOCUMENTPROPERTYHEADER& header);
    // Merges a caller's device mode into `out`, which is one of ours; the
    // caller's record is read, never written.
    BOOL MergeDevmode(CPrinterFeatures* features, const DEVMODEW* in, devmode::Bytes out);
    // Accepts public + private sizes of 5,064 (rewriting them to 220 and
    // 4,844) or a public size of 220.
    static BOOL CheckDevmodeSize(devmode::Bytes dm);
    void CopyPublicData(CPrinterFeatures* features, devmode::ConstBytes in, devmode::Bytes out) const;
    // Replaces out-of-range public values by the defaults'.
    BOOL ValidDevmode(devmode::Bytes dm) const;
    // Copies the device mode into a 5,064-byte output.
    BOOL ConvertDevmodeOut(DEVMODEW* out) const;
    // The public part of `dm` (its extent, at most 5,064 bytes) becomes ours, then validated.
    BOOL ModifyDevmode(devmode::ConstBytes dm);
    SHORT GetDefPaperSize() const;
    // Width and length, tenths of a millimetre, of a paper number.
    void GetDimensions(CPrinterFeatures* features, int paperNum, SHORT& width, SHORT& length) const;

    devmode::Bytes Devmode() { return devmode_; }
    devmode::ConstBytes Devmode() const { return devmode_; }
    const std::u16string& DriverName() const { return driverName_; }

private:
    std::array<std::uint8_t, kFaxDevmodeSize> devmode_;
    std::u16string driverName_;
};
