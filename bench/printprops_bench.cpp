// DrvDeviceCapabilities of the loaded PrintProps library for the paper list
// and the paper names, with a full settings file (16 favourites, 16 custom
// papers, 16 watermarks). Applications ask for these dozens of times while a
// print dialog opens. Goal: under 2 ms per call.
#include <benchmark/benchmark.h>

#include <array>
#include <string>
#include <vector>

#include "cfgfile/settings_store.h"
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

} // namespace

BENCHMARK(BM_PaperNames)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Papers)->Unit(benchmark::kMicrosecond);
