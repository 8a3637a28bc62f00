// DrvDeviceCapabilities: what the printer can do, read from the driver's
// default device mode with the caller's merged in.
#include <span>
#include <vector>

#include "devmode/devmode_layout.h"
#include "model/language.h"
#include "model/listed_values.h"
#include "model/os_helpers.h"
#include "model/paper_table.h"
#include "model/res_string.h"
#include "model/system_calls.h"
#include "platform/bytes.h"
#include "platform/format.h"
#include "plugin/caller_devmode.h"
#include "plugin/custom_paper_list.h"
#include "plugin/export_guard.h"
#include "plugin/printprops_exports.h"
#include "resources/printprops_ids.h"

using namespace devmode;

namespace {

constexpr DWORD kFailed = static_cast<DWORD>(-1);
constexpr int kPaperNameChars = 64;
constexpr int kBinNameChars = 24;

// The caller's output as bytes: `count` items of `itemSize` bytes.
std::span<std::uint8_t> Output(PVOID output, std::size_t count, std::size_t itemSize) {
    return {static_cast<std::uint8_t*>(output), count * itemSize};
}

DWORD MakeLong(WORD low, WORD high) { return static_cast<DWORD>(low) | (static_cast<DWORD>(high) << 16); }

// A text into a slot of `chars` units.
void PutName(std::span<std::uint8_t> out, std::size_t slot, int chars, std::u16string_view text) {
    std::size_t base = slot * static_cast<std::size_t>(chars) * 2;
    std::size_t n = std::min<std::size_t>(text.size(), static_cast<std::size_t>(chars - 1));
    for (std::size_t i = 0; i < static_cast<std::size_t>(chars); ++i) {
        platform::PutU16LE(out, base + i * 2, i < n ? text[i] : 0);
    }
}

// The language library for one call, loaded from the plug-in folder.
class CallLanguageLibrary {
public:
    CallLanguageLibrary() {
        std::u16string path = PluginFolder() + GetLanguageDllPath();
        library_ = SystemCalls().loadLibraryEx(path.c_str(), nullptr, 0);
    }
    ~CallLanguageLibrary() {
        if (library_ != nullptr) {
            SystemCalls().freeLibrary(library_);
        }
    }
    CallLanguageLibrary(const CallLanguageLibrary&) = delete;
    CallLanguageLibrary& operator=(const CallLanguageLibrary&) = delete;
    HMODULE get() const { return library_; }

private:
    HMODULE library_ = nullptr;
};

std::u16string LoadName(HMODULE library, UINT id, int chars) { return LoadResText(library, id, chars); }

std::u16string CustomPaperName(const CustomPaperRecord& record) {
    int widthMm = PixelsToTenthsMm(Get(record, cpaper::Width)) / 10;
    int heightMm = PixelsToTenthsMm(Get(record, cpaper::Length)) / 10;
    return Get(record, cpaper::Name) + platform::Format(u" (%d x %dmm)", widthMm, heightMm);
}

DWORD Papers(PVOID output) {
    std::vector<CustomPaperRecord> custom = ReadCustomPapers(kListedCustomPapers, false);
    DWORD count = static_cast<DWORD>(kPaperCount + custom.size());
    if (output != nullptr) {
        auto out = Output(output, count, 2);
        std::size_t i = 0;
        for (const PaperEntry& paper : PaperTable()) {
            platform::PutU16LE(out, 2 * i++, static_cast<WORD>(paper.id));
        }
        for (const CustomPaperRecord& record : custom) {
            platform::PutU16LE(out, 2 * i++, static_cast<WORD>(Get(record, cpaper::PaperId)));
        }
    }
    return count;
}

DWORD PaperSizes(PVOID output, SHORT orientation) {
    std::vector<CustomPaperRecord> custom = ReadCustomPapers(kListedCustomPapers, false);
    DWORD count = static_cast<DWORD>(kPaperCount + custom.size());
    if (output != nullptr) {
        auto out = Output(output, count, 8);
        std::size_t i = 0;
        auto put = [&](LONG x, LONG y) {
            platform::PutU32LE(out, 8 * i, static_cast<std::uint32_t>(x));
            platform::PutU32LE(out, 8 * i + 4, static_cast<std::uint32_t>(y));
            ++i;
        };
        // Built-in papers answer portrait in both orientations.
        bool known = orientation == DMORIENT_PORTRAIT || orientation == DMORIENT_LANDSCAPE;
        for (const PaperEntry& paper : PaperTable()) {
            if (known) {
                put(PixelsToTenthsMm(paper.portrait.width), PixelsToTenthsMm(paper.portrait.height));
            } else {
                put(0, 0);
            }
        }
        for (const CustomPaperRecord& record : custom) {
            LONG w = PixelsToTenthsMm(Get(record, cpaper::Width));
            LONG h = PixelsToTenthsMm(Get(record, cpaper::Length));
            if (orientation == DMORIENT_PORTRAIT) {
                put(w, h);
            } else {
                put(h, w);
            }
        }
    }
    return count;
}

DWORD PaperNames(PVOID output, bool withCustom) {
    std::vector<CustomPaperRecord> custom;
    if (withCustom) {
        custom = ReadCustomPapers(kListedCustomPapers, true);
    }
    DWORD count = static_cast<DWORD>(kPaperCount + custom.size());
    if (output == nullptr) {
        return count;
    }
    CallLanguageLibrary library;
    if (library.get() == nullptr) {
        return 0;
    }
    auto out = Output(output, count, kPaperNameChars * 2);
    std::size_t slot = 0;
    for (const PaperEntry& paper : PaperTable()) {
        PutName(out, slot++, kPaperNameChars, LoadName(library.get(), paper.nameId, kPaperNameChars));
    }
    for (const CustomPaperRecord& record : custom) {
        PutName(out, slot++, kPaperNameChars, CustomPaperName(record));
    }
    return count;
}

DWORD BinNames(PVOID output) {
    const auto bins = ListedSources();
    const DWORD count = static_cast<DWORD>(bins.size());
    if (output == nullptr) {
        return count;
    }
    CallLanguageLibrary library;
    if (library.get() == nullptr) {
        return 0;
    }
    auto out = Output(output, count, kBinNameChars * 2);
    for (std::size_t i = 0; i < count; ++i) {
        PutName(out, i, kBinNameChars, LoadName(library.get(), bins[i].nameId, kBinNameChars));
    }
    return count;
}

DWORD Bins(PVOID output) {
    const auto bins = ListedSources();
    if (output != nullptr) {
        auto out = Output(output, bins.size(), 2);
        for (std::size_t i = 0; i < bins.size(); ++i) {
            platform::PutU16LE(out, 2 * i, static_cast<WORD>(bins[i].bin));
        }
    }
    return static_cast<DWORD>(bins.size());
}

DWORD Resolutions(PVOID output) {
    const auto resolutions = ListedResolutions();
    if (output != nullptr) {
        auto out = Output(output, resolutions.size(), 8);
        for (std::size_t i = 0; i < resolutions.size(); ++i) {
            platform::PutU32LE(out, 8 * i, static_cast<std::uint32_t>(resolutions[i].x));
            platform::PutU32LE(out, 8 * i + 4, static_cast<std::uint32_t>(resolutions[i].y));
        }
    }
    return static_cast<DWORD>(resolutions.size());
}

DWORD Capability(LPWSTR deviceName, WORD capability, PVOID output, const DEVMODEW* callerDevmode) {
    bool merged = false;
    std::vector<BYTE> dm = DefaultDevmodeWith(deviceName, callerDevmode, merged);
    if (dm.empty()) {
        return kFailed;
    }
    const SHORT orientation = Get(dm, pub::dmOrientation);
    const bool portrait = orientation == DMORIENT_PORTRAIT;
    auto u16 = [&](I16Field f) { return static_cast<DWORD>(static_cast<WORD>(Get(dm, f))); };
    switch (capability) {
    case DC_FIELDS:
        // A size of the application's own is always taken, whether or not
        // the merged record carries one.
        return Get(dm, pub::dmFields) | DM_PAPERWIDTH | DM_PAPERLENGTH;
    case DC_PAPERS:
        return Papers(output);
    case DC_PAPERSIZE:
        return PaperSizes(output, orientation);
    // The sizes of its own an application's device mode may ask for.
    case DC_MINEXTENT:
        return portrait ? MakeLong(cpaper::kMinWidthTenths, cpaper::kMinLengthTenths)
                        : MakeLong(cpaper::kMinLengthTenths, cpaper::kMinWidthTenths);
    case DC_MAXEXTENT:
        return portrait ? MakeLong(cpaper::kMaxWidthTenths, cpaper::kMaxLengthTenths)
                        : MakeLong(cpaper::kMaxLengthTenths, cpaper::kMaxWidthTenths);
    case DC_BINS:
        return Bins(output);
    case DC_DUPLEX:
        return 1;
    case DC_SIZE:
        return u16(pub::dmSize);
    case DC_EXTRA:
        return u16(pub::dmDriverExtra);
    case DC_VERSION:
        return u16(pub::dmSpecVersion);
    case DC_DRIVER:
        return u16(pub::dmDriverVersion);
    case DC_BINNAMES:
        return BinNames(output);
    case DC_ENUMRESOLUTIONS:
        return Resolutions(output);
    case DC_FILEDEPENDENCIES:
        if (output != nullptr) {
            platform::PutU16LE(Output(output, 1, 2), 0, 0);
        }
        return 0;
    case DC_TRUETYPE:
        return (Get(dm, pub::dmFields) & DM_TTOPTION) != 0 ? DCTT_DOWNLOAD | DCTT_SUBDEV : 0;
    case DC_PAPERNAMES:
        return PaperNames(output, true);
    case DC_ORIENTATION:
        return 90;
    case DC_COPIES:
        return kMaxCopies;
    case DC_BINADJUST:
        return 0;
    case DC_COLLATE:
        return 1;
    case DC_MEDIAREADY:
        return PaperNames(output, false);
    case DC_STAPLE:
    case DC_PRINTRATEPPM:
        return 0;
    case DC_COLORDEVICE:
        return IsCallingProgram(u"MSPUB.EXE") ? 1 : 0;
    default:
        return kFailed;
    }
}

} // namespace

DWORD DrvDeviceCapabilities(HANDLE, LPWSTR pDeviceName, WORD iDevCap, PVOID pvOutput, PDEVMODEW pDevMode) {
    return GuardExport<DWORD>(kFailed, [&] { return Capability(pDeviceName, iDevCap, pvOutput, pDevMode); });
}
