// DrvDocumentEvent: at the start of a two-sided document of this driver the
// manual duplex guide starts.
#include <vector>

#include "devmode/devmode_layout.h"
#include "devmode/devmode_rules.h"
#include "platform/bytes.h"
#include "plugin/caller_devmode.h"
#include "plugin/export_guard.h"
#include "plugin/flipsheet_launch.h"
#include "plugin/printer_info.h"
#include "plugin/printprops_exports.h"

using namespace devmode;

namespace {

constexpr ULONG kJobIdBytes = 4;
constexpr SHORT kSimplex = 1;

// A device mode of this driver (public and private parts) that prints on
// both sides, the manual two-sided box included.
bool IsTwoSidedJob(const DEVMODEW* dm) {
    ConstBytes job = CallerDevmode(dm);
    return job.size() >= kDevmodeSize &&
           JobDuplex(job.first(kPublicSize), job.subspan(kPublicSize, kPrivateSize)) != kSimplex;
}

void StartDocPost(HANDLE printer, ULONG inputSize, PVOID input) {
    if (input == nullptr || inputSize < kJobIdBytes) {
        return;
    }
    DWORD jobId = platform::GetU32LE(std::span<const std::uint8_t>(static_cast<const std::uint8_t*>(input), kJobIdBytes), 0);
    std::vector<BYTE> block = GetJobInfo2(printer, jobId);
    if (block.empty()) {
        return;
    }
    const auto* job = reinterpret_cast<const JOB_INFO_2W*>(block.data());
    if (job->pDevMode != nullptr && job->pDriverName != nullptr && IsTwoSidedJob(job->pDevMode)) {
        LaunchFlipsheet(job->pDriverName);
    }
}

INT DocumentEvent(HANDLE printer, INT event, ULONG inputSize, PVOID input) {
    switch (event) {
    case DOCUMENTEVENT_STARTDOCPOST:
        StartDocPost(printer, inputSize, input);
        return DOCUMENTEVENT_SUCCESS;
    case DOCUMENTEVENT_CREATEDCPRE:
    case DOCUMENTEVENT_STARTDOC:
    case DOCUMENTEVENT_STARTPAGE:
    case DOCUMENTEVENT_DELETEDC:
    case DOCUMENTEVENT_ENDDOCPOST:
        return DOCUMENTEVENT_SUCCESS;
    default:
        return DOCUMENTEVENT_UNSUPPORTED;
    }
}

} // namespace

INT DrvDocumentEvent(HANDLE hPrinter, HDC, INT iEsc, ULONG cbIn, PVOID pvIn, ULONG, PVOID) {
    // A failure in the start-doc-post steps only skips the guide.
    return GuardExport<INT>(iEsc == DOCUMENTEVENT_STARTDOCPOST ? DOCUMENTEVENT_SUCCESS : DOCUMENTEVENT_UNSUPPORTED,
                            [&] { return DocumentEvent(hPrinter, iEsc, cbIn, pvIn); });
}
