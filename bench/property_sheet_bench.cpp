// Opening a queue's document settings with a prompt (four fixture pages
// from the plug-in), showing and painting every page, then cancelling.
// Goal: under 50 ms per sheet.
#include <benchmark/benchmark.h>

#include "platform/printer_interface.h"
#include "platform/property_sheets.h"
#include "platform/spooler.h"
#include "platform/test_user.h"
#include "platform/window_picture.h"
#include "platform_testing/sheet_pages.h"
#include "platform_testing/temp_machine.h"

static void BM_DocumentSheetOfFourPagesPainted(benchmark::State& state) {
    platform_testing::TempMachine machine;
    if (!platform_testing::AddSheetQueue(u"Four pages")) {
        state.SkipWithError("no fixture queue");
        return;
    }
    HANDLE printer = nullptr;
    OpenPrinterW(u"Four pages", &printer, nullptr);
    std::u16string name = u"Four pages";
    platform::TestUser user;
    platform::Picture picture;
    for (auto _ : state) {
        user.WhenDialogWaits([&](HWND sheet) {
            for (int i = 0; i < 4; ++i) {
                user.ChoosePage(sheet, i);
                platform::PictureOfWindow(sheet, picture);
            }
            user.PressSheetButton(sheet, IDCANCEL);
        });
        benchmark::DoNotOptimize(DocumentPropertiesW(nullptr, printer, name.data(), nullptr, nullptr, DM_PROMPT));
    }
    ClosePrinter(printer);
}
BENCHMARK(BM_DocumentSheetOfFourPagesPainted)->Unit(benchmark::kMillisecond);
