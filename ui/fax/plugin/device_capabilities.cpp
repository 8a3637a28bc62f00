// DrvDeviceCapabilities: what the fax queue can do, from the default fax
// device mode and the printer features.
#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "cfg_file.h"
#include "devmode/printer_devmode.h"
#include "fax_export_guard.h"
#include "faxprops_exports.h"
#include "platform/bytes.h"
#include "printer_features.h"
#include "ui_app.h"

namespace {

// Each DC_PAPERNAMES entry is a fixed slot of 64 UTF-16 units, 128 bytes.
constexpr std::size_t kPaperNameSlotChars = 64;

// The value cut to 16 bits and sign-extended, as the answers have always carried it.
std::uint32_t Short(LONG value) { return static_cast<std::uint32_t>(static_cast<LONG>(static_cast<SHORT>(value))); }

// The span covers count entries of entryBytes each; the caller's buffer must be at least that
// large.
std::span<std::uint8_t> Output(PVOID output, std::size_t count, std::size_t entryBytes) {
    return {static_cast<std::uint8_t*>(output), count * entryBytes};
}

// Every list query that cannot be answered logs a warning and returns -1.
LONG Unanswerable() {
    FAX_WARNING(kFaxPropsSource, u"DrvDeviceCap getpaperlist falied!");
    return -1;
}

// Each resolution takes 8 bytes, x then y, each as a 32-bit value from Short, so 40000 is written
// as 0xFFFF9C40. The count is returned whether or not there is an output buffer, which makes a
// null output a size query.
LONG Resolutions(CPrinterFeatures* features, PVOID output) {
    const CResolutionValue& list = features->GetResolution()->value;
    const std::size_t count = list.GetCount();
    if (output != nullptr) {
        FAX_INFO(u"Query Resolution");
        auto out = Output(output, count, 8);
        for (std::size_t i = 0; i < count; ++i) {
            // GetAt has a value here because i stays below the count.
            SIZE r = *list.GetAt(static_cast<int>(i));
            FAX_INFO(u"%d,%d", r.cx, r.cy);
            platform::PutU32LE(out, i * 8, Short(r.cx));
            platform::PutU32LE(out, i * 8 + 4, Short(r.cy));
        }
    }
    return static_cast<LONG>(count);
}

LONG Papers(CUIData& data, CPrinterFeatures* features, WORD capability, PVOID output) {
    // The names are localised in a copy, so the features' own list keeps the file's names.
    CPaperValue papers;
    papers.CopyFrom(features->GetPaper()->value);
    if (!papers.LoadPaperNames(data.GetResourceModule()))
        return Unanswerable();
    const std::size_t count = papers.GetCount();
    // A null output asks only for the number of entries.
    if (output == nullptr)
        return static_cast<LONG>(count);
    switch (capability) {
    case DC_PAPERS: {
        FAX_INFO(u"Query papers");
        auto out = Output(output, count, 2);
        for (std::size_t i = 0; i < count; ++i) {
            LONG number = *papers.GetPaperNum(static_cast<int>(i));
            FAX_INFO(u"%d", number);
            // Each paper number fills 2 bytes; only its low 16 bits are kept.
            platform::PutU16LE(out, i * 2, static_cast<std::uint16_t>(number));
        }
        break;
    }
    case DC_PAPERSIZE: {
        FAX_INFO(u"Query paperSize");
        auto out = Output(output, count, 8);
        for (std::size_t i = 0; i < count; ++i) {
            // Sizes are in tenths of a millimetre, so an A4 width of 4960 units goes out as 2100.
            LONG width = *papers.GetPaperWidth(static_cast<int>(i));
            LONG length = *papers.GetPaperLength(static_cast<int>(i));
            FAX_INFO(u"%d,%d", width, length);
            platform::PutU32LE(out, i * 8, Short(width));
            platform::PutU32LE(out, i * 8 + 4, Short(length));
        }
        break;
    }
    // ListAnswer sends only four capabilities here, and Resolutions takes DC_ENUMRESOLUTIONS, so
    // only DC_PAPERNAMES reaches this case.
    default: { // DC_PAPERNAMES
        FAX_INFO(u"Query paperNames");
        auto out = Output(output, count, kPaperNameSlotChars * 2);
        for (std::size_t i = 0; i < count; ++i) {
            const CPaperInfo* paper = papers.GetAt(static_cast<int>(i));
            FAX_INFO(u"%s", paper->name);
            std::size_t at = i * kPaperNameSlotChars * 2;
            std::size_t c = 0;
            // A name of 64 or more characters fills its slot with no terminator. A shorter name is
            // followed by a single 0, and the rest of the slot is left untouched.
            for (; c < kPaperNameSlotChars && paper->name[c] != 0; ++c)
                platform::PutU16LE(out, at + c * 2, paper->name[c]);
            if (c < kPaperNameSlotChars)
                platform::PutU16LE(out, at + c * 2, 0);
        }
        break;
    }
    }
    return static_cast<LONG>(count);
}

LONG ListAnswer(CUIData& data, WORD capability, PVOID output) {
    CPrinterFeatures* features = data.GetPrinterFeatures();
    // UpdatePrinterFeatures builds the features on first use and syncs them from the device mode.
    // A failed update, or a missing paper or resolution list, gives -1.
    if (features == nullptr || !data.UpdatePrinterFeatures() || features->GetPaper() == nullptr ||
        features->GetResolution() == nullptr)
        return Unanswerable();
    if (capability == DC_ENUMRESOLUTIONS)
        return Resolutions(features, output);
    return Papers(data, features, capability, output);
}

// Answers read from the default device mode are -1 when there is none. Settings the fax queue
// lacks, such as bins and duplex, answer 0, and capabilities not listed answer -1.
LONG Answer(CUIData& data, WORD capability, PVOID output, const std::optional<DEVMODEW>& defaults) {
    auto named = [](const char16_t* name) { FAX_INFO(u"%s", name); };
    switch (capability) {
    case DC_FIELDS:
        named(u"DC_FIELDS");
        return defaults ? static_cast<LONG>(defaults->dmFields) : -1;
    case DC_PAPERS:
        named(u"DC_PAPERS");
        return ListAnswer(data, capability, output);
    case DC_PAPERSIZE:
        named(u"DC_PAPERSIZE");
        return ListAnswer(data, capability, output);
    case DC_BINS: named(u"DC_BINS"); return 0;
    case DC_DUPLEX: named(u"DC_DUPLEX"); return 0;
    case DC_BINNAMES: named(u"DC_BINNAMES"); return 0;
    case DC_BINADJUST: named(u"DC_BINADJUST"); return 0;
    case DC_COLLATE: named(u"DC_COLLATE"); return 0;
    case DC_STAPLE: named(u"DC_STAPLE"); return 0;
    case DC_PRINTRATEPPM: named(u"DC_PRINTRATEPPM"); return 0;
    case DC_COLORDEVICE: named(u"DC_COLORDEVICE"); return 0;
    case DC_SIZE:
        named(u"DC_SIZE");
        return defaults ? defaults->dmSize : -1;
    case DC_EXTRA:
        named(u"DC_EXTRA");
        return defaults ? defaults->dmDriverExtra : -1;
    case DC_VERSION:
        named(u"DC_VERSION");
        return defaults ? defaults->dmSpecVersion : -1;
    case DC_DRIVER:
        named(u"DC_DRIVER");
        return defaults ? defaults->dmDriverVersion : -1;
    case DC_ENUMRESOLUTIONS:
        named(u"DC_ENUMRESOLUTIONS");
        return ListAnswer(data, capability, output);
    case DC_PAPERNAMES:
        named(u"DC_PAPERNAMES");
        return ListAnswer(data, capability, output);
    case DC_ORIENTATION: named(u"DC_ORIENTATION"); return 90;
    case DC_COPIES: named(u"DC_COPIES"); return 1;
    case DC_PRINTRATE: named(u"DC_PRINTRATE"); return -1;
    case DC_PRINTRATEUNIT: named(u"DC_PRINTRATEUNIT"); return -1;
    default: return -1;
    }
}

} // namespace

DWORD DrvDeviceCapabilities(HANDLE hPrinter, LPWSTR, WORD iDevCap, PVOID pvOutput, PDEVMODEW pDevMode) {
    LONG answer = GuardFaxExport<LONG>(-1, [&]() -> LONG {
        CfgParseScope oneParse;
        FAX_INFO(u"DrvDeviceCapabilities ------------->");
        FAX_INFO(u"DrvDeviceCapabilities enter with printer:0x%X, lpOutput:0x%X, lpdm_in:0x%X",
                 static_cast<DWORD>(reinterpret_cast<ULONG_PTR>(hPrinter)),
                 static_cast<DWORD>(reinterpret_cast<ULONG_PTR>(pvOutput)),
                 static_cast<DWORD>(reinterpret_cast<ULONG_PTR>(pDevMode)));
        CUIApp app;
        CUIData* data = app.GetUIData(hPrinter);
        // Without defaults the five answers read from them are -1, never
        // whatever an unfilled record holds.
        std::optional<DEVMODEW> defaults;
        // Sized for the fax device mode and zeroed before GetDefDevmode fills it.
        std::array<std::uint8_t, kFaxDevmodeSize> buffer{};
        if (data->GetDevmode() != nullptr && data->GetDevmode()->GetDefDevmode(buffer))
            defaults = devmode::ReadPublicDevmode(buffer);
        else
            FAX_ERROR(kFaxPropsSource, u"DrvDevCap GetDefDevmode falied!");
        return Answer(*data, iDevCap, pvOutput, defaults);
    });
    FAX_INFO(u"<------------- DrvDeviceCapabilities case: %d return %ld\n\n", iDevCap, answer);
    // A -1 answer reaches the caller as 0xFFFFFFFF.
    return static_cast<DWORD>(answer);
}
