/*
 * Builds and frees the per-printer UI context. CreateUiContext allocates a context and aims its
 * part pointers at the context's own device-mode buffer. BuildContext then reads the driver name,
 * writes the driver's default device mode and copies the context into the process-wide defaults.
 * It next loads the language and bitmap libraries and merges the printer's and then the caller's
 * device modes on top. Any failure, or a bad_alloc, frees the half-built context through
 * FreeUiContext. CopyUiContextDefaults reads the defaults back under the same mutex and re-aims
 * the copy's part pointers.
 */
#include "plugin/ui_context.h"

#include <algorithm>
#include <mutex>
#include <new>
#include <optional>
#include <vector>

#include "model/default_devmode.h"
#include "model/devmode_merge.h"
#include "model/language.h"
#include "model/os_helpers.h"
#include "model/process_state.h"
#include "model/res_string.h"
#include "model/system_calls.h"
#include "platform/sized_record.h"
#include "platform/spooler.h"
#include "platform/text.h"
#include "plugin/caller_devmode.h"

using namespace devmode;

namespace {

constexpr int kFavoriteNameChars = 256;

// Guards gDefaults in both RefreshDefaults and CopyUiContextDefaults; gDefaults is created on the
// first refresh only.
std::mutex gDefaultsLock;
std::unique_ptr<UI_CONTEXT> gDefaults; // freed at process exit

void RefreshDefaults(const UI_CONTEXT& context) {
    std::lock_guard<std::mutex> hold(gDefaultsLock);
    if (!gDefaults) {
        gDefaults = std::make_unique<UI_CONTEXT>();
    }
    *gDefaults = context;
    // The assignment copied part pointers that still point into the source context's buffer, so
    // they are re-aimed at the stored copy.
    AimDevmodeParts(*gDefaults);
}

// Zeroes every byte of the private custom-paper field, writing through the view that Get returns.
void ClearCustomPapers(UI_CONTEXT& context) {
    Bytes papers = Get(context.settings.privatePart, priv::CustomPaperSize);
    std::fill(papers.begin(), papers.end(), 0);
}

// PRINTER_INFO_4's network attribute; any failure reads as a local printer.
DWORD IsNetworkPrinter(HANDLE printer) {
    ModelSystemCalls calls = SystemCalls();
    RecordBlock block;
    auto read = [&](LPBYTE buffer, DWORD size, LPDWORD needed) {
        return calls.getPrinter(printer, 4, buffer, size, needed);
    };
    // Any result other than Read, or a block too short for PRINTER_INFO_4W, counts as a local
    // printer.
    if (ReadSizedRecord(read, block) != SizedRead::Read || block.size() < sizeof(PRINTER_INFO_4W)) {
        return 0;
    }
    const auto* info = reinterpret_cast<const PRINTER_INFO_4W*>(block.data());
    return (info->Attributes & PRINTER_ATTRIBUTE_NETWORK) != 0 ? 1 : 0;
}

bool LoadLibraries(UI_CONTEXT& context) {
    if (LoadLanguageLibrary(context.languageLibrary) != 0) {
        return false;
    }
    // For right-to-left, both members hold one handle, which FreeUiContext then frees only once.
    if (IsRightToLeft()) {
        context.bitmapLibrary = context.languageLibrary;
        return true;
    }
    std::u16string path = PluginFolder() + u"7306ResBmp.dll";
    context.bitmapLibrary = SystemCalls().loadLibraryEx(path.c_str(), nullptr, 0);
    return context.bitmapLibrary != nullptr;
}

// Fills a freshly allocated context; false leaves the libraries for the caller to free.
bool BuildContext(UI_CONTEXT& context, HANDLE printer, const DEVMODEW* input) {
    context.printer = printer;
    RecordBlock info2 = ReadPrinterInfo2(printer);
    if (info2.size() < sizeof(PRINTER_INFO_2W)) {
        return false;
    }
    const auto* info = reinterpret_cast<const PRINTER_INFO_2W*>(info2.data());
    if (info->pDriverName == nullptr) {
        return false;
    }
    // The length is capped at kDriverNameChars, so a 259-character name passes and one of 260 is
    // refused. The zero-initialised array therefore keeps at least its last zero as a terminator.
    std::size_t nameChars = platform::WideLength(info->pDriverName, kDriverNameChars);
    if (nameChars >= kDriverNameChars) {
        return false;
    }
    std::u16string_view driverName(info->pDriverName, nameChars);
    std::copy(driverName.begin(), driverName.end(), context.driverName);
    SetDriverName(driverName);

    BuildPrivateFieldTable(context.settings);
    context.snapshotPage = 0;
    if (!InitDefaultDevmode(context.devmode, driverName)) {
        return false;
    }
    // The snapshot is taken before any merge, so the defaults hold the driver's own device mode. A
    // build that fails later still leaves this snapshot stored.
    RefreshDefaults(context);
    ClearCustomPapers(context);
    if (!LoadLibraries(context)) {
        return false;
    }
    context.network = IsNetworkPrinter(printer);
    // The printer's stored device mode is merged first and the caller's second, so the caller's
    // values win where both set a field.
    if (info->pDevMode != nullptr && !IsCallingProgram(u"printfilterpipelinesvc.exe")) {
        MergePrinterDevmode(context.devmode, CallerDevmode(info->pDevMode));
    }
    if (input != nullptr) {
        MergePrinterDevmode(context.devmode, CallerDevmode(input));
    }
    // This runs after LoadLibraries because it reads the default favourite name from the language
    // library.
    if (TextLength(context.settings.privatePart, priv::FavoriteName) == 0) {
        Set(context.settings.privatePart, priv::FavoriteName,
            LoadStoredResText(context.languageLibrary, IDS_DEFAULT_FAVORITE, kFavoriteNameChars));
    }
    // The merges can replace the private part, so the custom papers are cleared again.
    ClearCustomPapers(context);
    return true;
}

} // namespace

void AimDevmodeParts(UI_CONTEXT& context) {
    context.settings.publicPart = Bytes(context.devmode).first(kPublicSize);
    context.settings.privatePart = Bytes(context.devmode).subspan(kPublicSize);
}

UI_CONTEXT* CreateUiContext(HANDLE printer, const DEVMODEW* input) {
    UI_CONTEXT* context = new (std::nothrow) UI_CONTEXT();
    if (context == nullptr) {
        return nullptr;
    }
    // The build writes through the part pointers, so they must be aimed before BuildContext runs.
    AimDevmodeParts(*context);
    bool built = false;
    try {
        built = BuildContext(*context, printer, input);
    } catch (const std::bad_alloc&) {
        built = false;
    }
    if (!built) {
        FreeUiContext(context);
        return nullptr;
    }
    return context;
}

void FreeUiContext(UI_CONTEXT* context) {
    if (context == nullptr) {
        return;
    }
    ModelSystemCalls calls = SystemCalls();
    // The bitmap handle is skipped when it is the language library's handle, which is freed below.
    if (context->bitmapLibrary != nullptr && context->bitmapLibrary != context->languageLibrary) {
        calls.freeLibrary(context->bitmapLibrary);
    }
    if (context->languageLibrary != nullptr) {
        calls.freeLibrary(context->languageLibrary);
    }
    delete context;
}

bool CopyUiContextDefaults(UI_CONTEXT& out) {
    std::lock_guard<std::mutex> hold(gDefaultsLock);
    if (!gDefaults) {
        return false;
    }
    out = *gDefaults;
    AimDevmodeParts(out);
    return true;
}
