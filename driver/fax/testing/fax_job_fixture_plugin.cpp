// A fixture printer interface library for a fax queue: at the start of each
// document it leaves the job information file (and cover file) for the job,
// as the fax plug-in and the address book will, from the job staged on the
// queue (StageFaxJob). The cover matches the job's fax paper and resolution.
#include <cstdint>
#include <vector>

#include "fax_tables.h"
#include "fax_job_files.h"
#include "platform/document_events.h"
#include "platform/spooler.h"

#define FIXTURE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// The fax paper and resolution indexes of the job's device mode; A4 and fine
// for anything the fax driver would not take either.
void JobGeometry(HANDLE printer, DWORD jobId, int& paper, int& resolution) {
    paper = 0;
    resolution = 1;
    DWORD needed = 0;
    GetJobW(printer, jobId, 2, nullptr, 0, &needed);
    if (needed < sizeof(JOB_INFO_2W)) {
        return;
    }
    std::vector<BYTE> buffer(needed);
    if (!GetJobW(printer, jobId, 2, buffer.data(), needed, &needed)) {
        return;
    }
    const DEVMODEW* devmode = reinterpret_cast<const JOB_INFO_2W*>(buffer.data())->pDevMode;
    if (devmode == nullptr) {
        return;
    }
    int p = faxtables::FaxPaperIndex(devmode->dmPaperSize);
    int r = faxtables::FaxResolutionIndex(devmode->dmYResolution);
    paper = p < 0 ? paper : p;
    resolution = r < 0 ? resolution : r;
}

int StartDocPost(HANDLE printer, ULONG cbIn, PVOID pvIn) {
    if (pvIn == nullptr || cbIn < sizeof(LONG)) {
        return DOCUMENTEVENT_FAILURE;
    }
    const DWORD jobId = static_cast<DWORD>(*static_cast<const LONG*>(pvIn));
    faxfixture::StagedFaxJob staged;
    if (!faxfixture::ReadStagedFaxJob(printer, staged)) {
        return DOCUMENTEVENT_SUCCESS; // nothing staged: no information file, as if the user closed the book
    }
    std::vector<std::uint8_t> cover;
    if (staged.cover) {
        int paper = 0;
        int resolution = 0;
        JobGeometry(printer, jobId, paper, resolution);
        cover = faxfixture::CoverPage(paper, resolution);
    }
    std::vector<std::uint8_t> info =
        faxfixture::EncodeFaxJobInfo(faxfixture::JobInfo(jobId, staged.numbers, staged.cover));
    faxfixture::WriteFaxJobFiles(jobId, info, cover);
    return DOCUMENTEVENT_SUCCESS;
}

} // namespace

FIXTURE_EXPORT INT DrvDocumentEvent(HANDLE hPrinter, HDC, INT iEsc, ULONG cbIn, PVOID pvIn, ULONG, PVOID) {
    try {
        return iEsc == DOCUMENTEVENT_STARTDOCPOST ? StartDocPost(hPrinter, cbIn, pvIn) : DOCUMENTEVENT_UNSUPPORTED;
    } catch (...) {
        return DOCUMENTEVENT_FAILURE;
    }
}
