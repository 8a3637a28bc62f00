// The recording test driver as a driver library a queue can name: its
// rendering driver (DrvEnableDriver) and its printer interface library
// (DrvDocumentEvent) in one file, so that the document events land in the
// same record as the driver calls. A sent page goes into the job as a PGM
// image, so a job's spool file holds what the driver drew.
#include <map>
#include <string>
#include <vector>

#include "platform/document_events.h"
#include "platform/spooler.h"
#include "platform_testing/recording_driver.h"

namespace rd = platform_testing::recording_driver;

namespace {

struct Control {
    bool failEnablePdev = false;
    int failEvent = 0; // a document event answered DOCUMENTEVENT_FAILURE
};
Control g_control;
std::vector<std::pair<size_t, std::string>> g_events; // (driver calls before it, line)
std::map<DHPDEV, HANDLE> g_printers;
std::vector<DRVFN> g_table;
PFN_DrvEnablePDEV g_enablePdev;
PFN_DrvSendPage g_sendPage;

DHPDEV EnablePdev(DEVMODEW* pdm, LPWSTR log, ULONG cPat, HSURF* pat, ULONG cjCaps, ULONG* caps, ULONG cjDev,
                  DEVINFO* di, HDEV hdev, LPWSTR name, HANDLE printer) {
    if (g_control.failEnablePdev) {
        g_events.emplace_back(rd::Calls().size(), "DrvEnablePDEV failed");
        return nullptr;
    }
    DHPDEV d = g_enablePdev(pdm, log, cPat, pat, cjCaps, caps, cjDev, di, hdev, name, printer);
    if (d) g_printers[d] = printer;
    return d;
}

BOOL SendPage(SURFOBJ* pso) {
    BOOL ok = g_sendPage(pso);
    rd::Pdev* p = rd::FromSurface(pso);
    if (!ok || !p) return FALSE;
    std::string head = "P5\n" + std::to_string(p->size.cx) + " " + std::to_string(p->size.cy) + "\n255\n";
    std::vector<BYTE> out(head.begin(), head.end());
    LONG delta = platform::engine::ScanlineBytes(p->size.cx, BMF_8BPP);
    for (LONG y = 0; y < p->size.cy; ++y)
        out.insert(out.end(), p->page.begin() + y * delta, p->page.begin() + y * delta + p->size.cx);
    DWORD written = 0;
    ok = WritePrinter(g_printers[reinterpret_cast<DHPDEV>(p)], out.data(), static_cast<DWORD>(out.size()), &written) &&
         written == out.size();
    std::fill(p->page.begin(), p->page.end(), BYTE(255)); // the next page starts white
    return ok;
}

} // namespace

#define EXPORT extern "C" __attribute__((visibility("default")))

EXPORT void DrvDisableDriver();

EXPORT BOOL DrvEnableDriver(ULONG version, ULONG cj, DRVENABLEDATA* pded) {
    if (!rd::DrvEnableDriver(version, cj, pded)) return FALSE;
    g_table.assign(pded->pdrvfn, pded->pdrvfn + pded->c);
    for (DRVFN& f : g_table) {
        if (f.iFunc == INDEX_DrvEnablePDEV) {
            g_enablePdev = FromPfn<PFN_DrvEnablePDEV>(f.pfn);
            f.pfn = ToPfn(EnablePdev);
        } else if (f.iFunc == INDEX_DrvSendPage) {
            g_sendPage = FromPfn<PFN_DrvSendPage>(f.pfn);
            f.pfn = ToPfn(SendPage);
        }
    }
    g_table.push_back({INDEX_DrvDisableDriver, ToPfn(DrvDisableDriver)});
    pded->c = static_cast<ULONG>(g_table.size());
    pded->pdrvfn = g_table.data();
    return TRUE;
}

EXPORT void DrvDisableDriver() { g_events.emplace_back(rd::Calls().size(), "DrvDisableDriver"); }

EXPORT INT DrvDocumentEvent(HANDLE, HDC hdc, INT event, ULONG cbIn, PVOID in, ULONG, PVOID) {
    std::string line = "DrvDocumentEvent(" + std::to_string(event) + (hdc ? "" : ", no dc");
    if (event == DOCUMENTEVENT_STARTDOCPOST && cbIn == sizeof(LONG) && in)
        line += ", job=" + std::to_string(*static_cast<LONG*>(in));
    g_events.emplace_back(rd::Calls().size(), line + ")");
    if (event == g_control.failEvent) return DOCUMENTEVENT_FAILURE;
    return event == DOCUMENTEVENT_QUERYFILTER ? DOCUMENTEVENT_UNSUPPORTED : DOCUMENTEVENT_SUCCESS;
}

// Test control, found with GetProcAddress.
EXPORT void RecordingLibraryReset(const platform_testing::RecordingDriverConfig* config, BOOL failEnablePdev,
                                  INT failEvent) {
    rd::Reset(config ? *config : platform_testing::RecordingDriverConfig{});
    g_control = {failEnablePdev != FALSE, failEvent};
    g_events.clear();
}

// Driver calls and document events in the order they came.
EXPORT void RecordingLibraryCalls(std::vector<std::string>* out) {
    out->clear();
    const auto& calls = rd::Calls();
    size_t e = 0;
    for (size_t i = 0; i <= calls.size(); ++i) {
        for (; e < g_events.size() && g_events[e].first == i; ++e) out->push_back(g_events[e].second);
        if (i < calls.size()) out->push_back(calls[i]);
    }
}
