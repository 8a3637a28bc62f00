// DrvDeviceCapabilities of the loaded PrintProps library for the paper list
// and the paper names, with a full settings file (16 favourites, 16 custom
// papers, 16 watermarks). Applications ask for these dozens of times while a
// print dialog opens. Goal: under 2 ms per call.
//
// The document sheet as an application opens it (DocumentPropertiesW with a
// prompt), every page created and painted, then cancelled: goal under 100 ms
// per sheet; its floor is the device-mode query the same call answers
// without a prompt. Moving between its pages: goal under 10 ms per move; its
// floor is painting the page shown without moving.
#include <benchmark/benchmark.h>

#include <array>
#include <string>
#include <vector>

#include "cfgfile/settings_store.h"
#include "interleaved.h"
#include "platform/test_user.h"
#include "platform/window_picture.h"
#include "platform/text.h"
#include "plugin_fixture.h"

namespace {

using namespace printprops;

std::u16string Name(const char* prefix, int i) { return platform::ToUtf16(prefix + std::to_string(i)); }

struct FullMachine {
    PrintPropsMachine m;
    HANDLE printer = nullptr;
    std::u16string device = kDriverName;

    FullMachine() {
        PrepareSettingsFile();
        std::array<BYTE, devmode::kPublicSize> pub{};
        std::array<BYTE, devmode::kPrivateSize> priv{};
        SettingsAccess parts{pub, priv, {}};
        std::array<BYTE, kWatermarkRecordSize> mark{};
        for (int i = 0; i < kMaxStoreEntries; ++i) {
            priv.fill(static_cast<BYTE>(i));
            CFavoriteStore().Save(Name("Favourite ", i).c_str(), &parts, 0);
            CustomPaperRecord paper = MakeCustomPaper(Name("Paper ", i), 3000, 4000, 288 + i);
            CCustomPaperStore().Save(Name("Paper ", i).c_str(), paper.data(), paper.size());
            CWatermarkStore().Save(Name("Watermark ", i).c_str(), mark.data(), mark.size());
        }
        CFavoriteStore().SaveCurrent(u"Current", &parts);
        printer = m.Open();
    }
};

void Capability(benchmark::State& state, WORD capability, std::size_t itemBytes) {
    FullMachine full;
    if (!full.m.ok()) {
        state.SkipWithError("PrintProps could not be installed");
        return;
    }
    std::vector<BYTE> output(64 * itemBytes);
    for (auto _ : state) {
        DWORD count = full.m.exports().deviceCapabilities(full.printer, full.device.data(), capability,
                                                          output.data(), nullptr);
        if (count != 44) {
            state.SkipWithError("unexpected paper count");
            break;
        }
        benchmark::DoNotOptimize(output.data());
    }
}

void BM_PaperNames(benchmark::State& state) { Capability(state, DC_PAPERNAMES, 128); }
void BM_Papers(benchmark::State& state) { Capability(state, DC_PAPERS, 2); }

constexpr int kDocumentPages = 4;

void BM_DocumentSheetOpenedAndPainted(benchmark::State& state) {
    FullMachine full;
    if (!full.m.ok()) {
        state.SkipWithError("PrintProps could not be installed");
        return;
    }
    platform::TestUser user;
    platform::Picture picture;
    std::vector<BYTE> devmode(devmode::kDevmodeSize);
    bench::Interleaved times;
    for (auto _ : state) {
        int painted = 0;
        user.WhenDialogWaits([&](HWND sheet) {
            for (int i = 0; i < kDocumentPages; ++i) {
                painted += user.ChoosePage(sheet, i) && platform::PictureOfWindow(sheet, picture) ? 1 : 0;
            }
            user.PressSheetButton(sheet, IDCANCEL);
        });
        times.work += bench::Seconds([&] {
            DocumentPropertiesW(nullptr, full.printer, full.device.data(), nullptr, nullptr, DM_PROMPT);
        });
        times.floor += bench::Seconds([&] {
            DocumentPropertiesW(nullptr, full.printer, full.device.data(), AsDevmode(devmode), nullptr,
                                DM_OUT_BUFFER);
        });
        if (painted != kDocumentPages) {
            state.SkipWithError("the sheet did not show its four pages");
            break;
        }
    }
    times.Report(state, "goal: work_ms under 100");
}

void BM_MovingBetweenPages(benchmark::State& state) {
    FullMachine full;
    if (!full.m.ok()) {
        state.SkipWithError("PrintProps could not be installed");
        return;
    }
    platform::TestUser user;
    platform::Picture picture;
    bench::Interleaved times;
    bool shown = false;
    user.WhenDialogWaits([&](HWND sheet) {
        shown = true;
        int page = 0;
        for (auto _ : state) {
            page = (page + 1) % kDocumentPages;
            times.work += bench::Seconds([&] {
                user.ChoosePage(sheet, page);
                platform::PictureOfWindow(sheet, picture);
            });
            times.floor += bench::Seconds([&] { platform::PictureOfWindow(sheet, picture); });
        }
        user.PressSheetButton(sheet, IDCANCEL);
    });
    DocumentPropertiesW(nullptr, full.printer, full.device.data(), nullptr, nullptr, DM_PROMPT);
    if (!shown) {
        state.SkipWithError("the sheet did not open");
        return;
    }
    times.Report(state, "goal: work_ms under 10");
}

} // namespace

BENCHMARK(BM_DocumentSheetOpenedAndPainted)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MovingBetweenPages)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaperNames)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Papers)->Unit(benchmark::kMicrosecond);
