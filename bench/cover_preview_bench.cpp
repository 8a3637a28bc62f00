// The cover preview on a keystroke at the largest page, Legal at photo
// resolution (2592 x 4200): a character typed into the note box, the page
// drawn, scaled and shown in the control; goal under 50 ms a frame. The
// floor is a memcpy of the two page surfaces the preview fills.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "cover/cover_defaults.h"
#include "cover/cover_dialog.h"
#include "faxcontacts_globals.h"
#include "faxcontacts_resource_ids.h"
#include "hand_over.h"
#include "interleaved.h"
#include "platform/controls.h"
#include "platform/test_user.h"
#include "platform_testing/temp_machine.h"

namespace {

constexpr char kGoal[] = "goal: under 50 ms";

void BM_PreviewKeystrokeLegalPhoto(benchmark::State& state) {
    platform_testing::TempMachine machine;
    platform::TestUser user;
    ResetFaxContactsGlobals();
    ResetCoverSettings();
    InitFaxFolder(nullptr);
    g_nFaxResolution = 3;
    g_nFaxPaper = 2;
    g_nCoverStyle = 15;
    g_strCoverTo = u"Ann Smith, Sales Department";
    g_strCoverFrom = u"Bob Jones";
    g_strCoverSubject = u"Quarterly figures";
    g_strCoverNote = u"Please find the figures attached.\r\nCall me when they arrive.";

    CCoverSetDlg dialog;
    dialog.CreateModeless(nullptr);
    HWND note = GetDlgItem(dialog.m_hWnd, IDC_COVER_NOTE);
    HWND preview = dialog.m_preview.m_hWnd;
    UpdateWindow(preview);

    const std::size_t pageBytes = static_cast<std::size_t>(dialog.m_preview.m_nPageWidth) *
                                  static_cast<std::size_t>(dialog.m_preview.m_nPageHeight);
    std::vector<unsigned char> a(pageBytes, 255), b(pageBytes, 255), to(pageBytes);
    bench::Interleaved t;
    int typed = 0;
    for (auto _ : state) {
        if (++typed % 50 == 0)
            SetWindowTextW(note, u"");
        t.work += bench::Seconds([&] {
            SendMessageW(note, WM_CHAR, u'x', 0);
            UpdateWindow(preview);
        });
        t.floor += bench::Seconds([&] {
            std::memcpy(to.data(), a.data(), pageBytes);
            std::memcpy(to.data(), b.data(), pageBytes);
            benchmark::DoNotOptimize(to.data());
        });
    }
    DestroyWindow(dialog.m_hWnd);
    ResetFaxContactsGlobals();
    t.Report(state, kGoal);
}
BENCHMARK(BM_PreviewKeystrokeLegalPhoto)->Unit(benchmark::kMillisecond);

} // namespace
