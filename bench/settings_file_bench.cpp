// A full load, change and save of a settings file holding 16 favourites,
// 16 custom papers and 16 watermarks (about 110 KB), timed interleaved with
// its floor, a plain copy of the same file (see interleaved.h). Goal: the
// store operation within 5 times the copy.
#include <benchmark/benchmark.h>

#include <array>
#include <filesystem>
#include <string>

#include "cfgfile/settings_store.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "platform_testing/temp_machine.h"

#include "interleaved.h"

namespace {

using namespace printprops;

// The prefix comes before the index, so Name("Favourite ", 7) gives u"Favourite 7", the entry the
// timed save later overwrites.
std::u16string Name(const char* prefix, int i) { return platform::ToUtf16(prefix + std::to_string(i)); }

// Members are built in declaration order, so the temporary machine exists before the constructor
// writes any file, and pub and priv exist before parts is built from them.
struct FullSettingsFile {
    platform_testing::TempMachine machine;
    std::array<BYTE, devmode::kPublicSize> pub{};
    std::array<BYTE, devmode::kPrivateSize> priv{};
    SettingsAccess parts{pub, priv, {}};
    std::filesystem::path host;

    FullSettingsFile() {
        PrepareSettingsFile();
        std::array<BYTE, kCustomPaperRecordSize> paper{};
        std::array<BYTE, kWatermarkRecordSize> mark{};
        for (int i = 0; i < kMaxStoreEntries; ++i) {
            // Filling the private bytes with the index gives each favourite different contents.
            priv.fill(static_cast<BYTE>(i));
            CFavoriteStore().Save(Name("Favourite ", i).c_str(), &parts, 0);
            CCustomPaperStore().Save(Name("Paper ", i).c_str(), paper.data(), paper.size());
            CWatermarkStore().Save(Name("Watermark ", i).c_str(), mark.data(), mark.size());
        }
        CFavoriteStore().SaveCurrent(u"Current", &parts);
        std::u16string path;
        GetSettingsFilePath(path);
        // host is where the copy and the byte count read the file.
        host = platform::HostPath(path);
    }
};

void BM_LoadModifySaveVsCopy(benchmark::State& state) {
    FullSettingsFile file;
    std::filesystem::path copy = file.host;
    copy += ".copy";
    int round = 0;
    bench::Interleaved t;
    for (auto _ : state) {
        // A fresh first byte each round makes every save write changed data; the BYTE cast wraps
        // the value after 255.
        file.priv[0] = static_cast<BYTE>(++round);
        bool saved = false;
        t.work += bench::Seconds([&] { saved = CFavoriteStore().Save(u"Favourite 7", &file.parts, 0); });
        // On failure the run stops with an error before the copy is timed.
        if (!saved) {
            state.SkipWithError("save failed");
            return;
        }
        t.floor += bench::Seconds([&] {
            std::filesystem::copy_file(file.host, copy, std::filesystem::copy_options::overwrite_existing);
        });
    }
    // Bytes are counted from the file's size after the last save.
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(std::filesystem::file_size(file.host)));
    t.Report(state, "goal: ratio <= 5");
}
BENCHMARK(BM_LoadModifySaveVsCopy)->UseRealTime();

} // namespace
