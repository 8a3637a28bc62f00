// Composing a 4-up A4 sheet at 600 dpi from the "pn" file, timed
// interleaved with its floor, reading that file whole (see interleaved.h):
// the composition should stay within twice the plain read.
#include <benchmark/benchmark.h>

#include <vector>

#include "core/pdev.h"
#include "core/temp_files.h"
#include "nup/nup.h"
#include "platform/files.h"
#include "platform/known_folders.h"
#include "platform_testing/temp_machine.h"

#include "interleaved.h"

namespace {

constexpr DWORD kSheetW = 4736; // A4 printable width at 600 dpi
constexpr DWORD kSheetH = 6784;

struct FourUpSheet {
    platform_testing::TempMachine machine;
    PDEV* pdev = nullptr;
    std::vector<BYTE> sheet;
    DWORD fileBytes = 0;

    FourUpSheet() {
        char folder[MAX_PATH] = {};
        SHGetFolderPathA(nullptr, CSIDL_TEMPLATES | CSIDL_FLAG_CREATE, nullptr, 0, folder);
        pdev = AllocPDEV();
        pdev->dd.pagesPerSheet = 4;
        pdev->dd.nupLayout = 3;
        pdev->dd.orientation = 1;
        pdev->dd.sendPageFormat[0] = kSheetW;
        pdev->dd.sendPageFormat[1] = kSheetH;
        sheet.assign(static_cast<std::size_t>(kSheetW) * kSheetH, 255);
        pdev->pSheet = sheet.data();
        Nup_Init(pdev);
        const DWORD w = kSheetW / 2;
        const DWORD h = kSheetH / 2;
        std::vector<BYTE> sub(static_cast<std::size_t>(w) * h);
        for (DWORD i = 0; i < 4; ++i) {
            std::fill(sub.begin(), sub.end(), static_cast<BYTE>(40 * i));
            DWORD written = 0;
            WriteFile(pdev->hNupFile, sub.data(), static_cast<DWORD>(sub.size()), &written, nullptr);
            pdev->subPages[i] = {w, h, w * h, i * w * h, 1};
        }
        pdev->subPageIndex = 4;
        fileBytes = 4 * w * h;
    }
    ~FourUpSheet() {
        pdev->pSheet = nullptr;
        EndDocumentFiles(pdev);
        FreePDEV(pdev);
    }
};

void BM_ComposeFourUpSheetVsReadWhole(benchmark::State& state) {
    FourUpSheet s;
    std::vector<BYTE> whole(s.fileBytes);
    bench::Interleaved t;
    for (auto _ : state) {
        t.work += bench::Seconds([&] {
            benchmark::DoNotOptimize(ComposeSubPage(s.pdev));
            benchmark::ClobberMemory();
        });
        t.floor += bench::Seconds([&] {
            DWORD read = 0;
            SetFilePointer(s.pdev->hNupFile, 0, nullptr, FILE_BEGIN);
            ReadFile(s.pdev->hNupFile, whole.data(), s.fileBytes, &read, nullptr);
            benchmark::DoNotOptimize(whole.data());
            benchmark::ClobberMemory();
        });
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * s.fileBytes);
    t.Report(state, "goal: ratio <= 2");
}
BENCHMARK(BM_ComposeFourUpSheetVsReadWhole)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
