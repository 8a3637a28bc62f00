// DrvDocumentEvent: the fax job's start and end. At the start the address
// book runs (and is waited for) before the first page is drawn and the fax
// driver learns whether the job goes on; at the end an oversized fax file is
// reported through the fax monitor.
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "devmode/devmode_intake.h"
#include "fax_devmode.h"
#include "fax_export_guard.h"
#include "fax_tables.h"
#include "faxcomn/os_interface.h"
#include "faxprops_exports.h"
#include "platform/document_events.h"
#include "platform/format.h"
#include "platform/gdi.h"

namespace {

// The fax driver's private escapes.
constexpr int FAXESC_GETFILESIZEOUT = 101;
constexpr int FAXESC_CANCELJOB = 102;
constexpr int FAXESC_SETPREFIX = 103;
constexpr std::size_t kJobIdTextBytes = 32;

// The job's fax resolution and paper indexes, taken from its device mode
// exactly as FaxRender takes them for the page, so the cover FaxContacts
// draws is the size the driver expects; 0 and 0 when the job or its device
// mode is missing.
faxtables::FaxIndexes JobIndexes(HANDLE printer, DWORD jobId) {
    faxtables::FaxIndexes indexes;
    DWORD needed = 0;
    if (GetJobW(printer, jobId, 2, nullptr, 0, &needed) || GetLastError() != ERROR_INSUFFICIENT_BUFFER ||
        needed == 0) {
        FAX_WARNING(kFaxPropsSource, u"DrvDocumentEvent Get Job Devmode failed!");
        return indexes;
    }
    std::vector<BYTE> block(needed, 0);
    if (!GetJobW(printer, jobId, 2, block.data(), needed, &needed)) {
        FAX_WARNING(kFaxPropsSource, u"DrvDocumentEvent Get Job Devmode failed!");
        return indexes;
    }
    FAX_INFO(u"=================  Job id: %d", static_cast<int>(jobId));
    const DEVMODEW* devmode = reinterpret_cast<const JOB_INFO_2W*>(block.data())->pDevMode;
    if (devmode == nullptr)
        return indexes;
    const DevmodeIntake job = TakeDevmode(CallerFaxDevmode(devmode), {});
    devmode::ConstBytes pb = job.dm.bytes();
    return faxtables::FaxIndexesOf(devmode::Get(pb, devmode::pub::dmYResolution),
                                   devmode::Get(pb, devmode::pub::dmPaperSize));
}

void CancelJob(HDC dc) {
    int sent = ExtEscape(dc, FAXESC_CANCELJOB, 0, nullptr, 0, nullptr);
    FAX_INFO(u"Set cancel job to driver, extExcape return %d", sent);
}

void StartDocPost(HANDLE printer, HDC dc, ULONG inputBytes, const void* input) {
    FAX_INFO(u"DOCUMENTEVENT_STARTDOCPOST");
    // Without a job id nothing can name the job's files: the driver drops the job.
    if (input == nullptr || inputBytes < sizeof(std::int32_t)) {
        FAX_WARNING(kFaxPropsSource, u"DOCUMENTEVENT_STARTDOCPOST without a job id");
        CancelJob(dc);
        return;
    }
    std::int32_t jobId = 0;
    std::memcpy(&jobId, input, sizeof jobId);
    const faxtables::FaxIndexes indexes = JobIndexes(printer, static_cast<DWORD>(jobId));

    std::array<char, kJobIdTextBytes> text{};
    const std::string decimal = std::to_string(jobId);
    decimal.copy(text.data(), text.size() - 1);
    const std::u16string wide(decimal.begin(), decimal.end());

    if (CallFaxContacts(printer, wide.c_str(), indexes.resolution, indexes.paper)) {
        int sent = ExtEscape(dc, FAXESC_SETPREFIX, static_cast<int>(text.size()), text.data(), 0, nullptr);
        FAX_INFO(u"Set prefix [%s]to driver, extExcape return %d", decimal, sent);
        return;
    }
    CancelJob(dc);
    SetJobW(printer, static_cast<DWORD>(jobId), 0, nullptr, JOB_CONTROL_CANCEL);
    SetJobW(printer, static_cast<DWORD>(jobId), 0, nullptr, JOB_CONTROL_DELETE);
}

void EndDocPost(HANDLE printer, HDC dc) {
    FAX_INFO(u"DOCUMENTEVENT_ENDDOCPOST");
    std::array<char, 4> output{};
    if (ExtEscape(dc, FAXESC_GETFILESIZEOUT, 0, nullptr, static_cast<int>(output.size()), output.data()) == 0)
        FAX_WARNING(kFaxPropsSource, u"ExtEscape return 0");
    if (output != std::array<char, 4>{})
        CallFaxWatch(printer);
}

const char16_t* EventName(INT event) {
    static constexpr const char16_t* kNames[] = {
        u"DOCUMENTEVENT_CREATEDCPRE", u"DOCUMENTEVENT_CREATEDCPOST", u"DOCUMENTEVENT_RESETDCPRE",
        u"DOCUMENTEVENT_RESETDCPOST", u"DOCUMENTEVENT_STARTDOC",     u"DOCUMENTEVENT_STARTPAGE",
        u"DOCUMENTEVENT_ENDPAGE",     u"DOCUMENTEVENT_ENDDOC",       u"DOCUMENTEVENT_ABORTDOC",
        u"DOCUMENTEVENT_DELETEDC"};
    return event >= DOCUMENTEVENT_CREATEDCPRE && event <= DOCUMENTEVENT_DELETEDC ? kNames[event - 1] : nullptr;
}

} // namespace

INT DrvDocumentEvent(HANDLE hPrinter, HDC hdc, INT iEsc, ULONG cbIn, PVOID pvIn, ULONG, PVOID) {
    // The fax events never fail the application's call: the job's fate goes
    // to the driver by escape.
    const INT handled = iEsc == DOCUMENTEVENT_STARTDOCPOST || iEsc == DOCUMENTEVENT_ENDDOCPOST
                            ? DOCUMENTEVENT_SUCCESS
                            : DOCUMENTEVENT_UNSUPPORTED;
    return GuardFaxExport<INT>(handled, [&]() -> INT {
        if (const char16_t* name = EventName(iEsc)) {
            FAX_INFO(u"%s", name);
            return DOCUMENTEVENT_SUCCESS;
        }
        switch (iEsc) {
        case DOCUMENTEVENT_STARTDOCPOST:
            StartDocPost(hPrinter, hdc, cbIn, pvIn);
            return DOCUMENTEVENT_SUCCESS;
        case DOCUMENTEVENT_ENDDOCPOST:
            EndDocPost(hPrinter, hdc);
            return DOCUMENTEVENT_SUCCESS;
        case DOCUMENTEVENT_QUERYFILTER:
            return DOCUMENTEVENT_UNSUPPORTED;
        default:
            FAX_INFO(u"DEFAULT UNSUPPORTED");
            return DOCUMENTEVENT_UNSUPPORTED;
        }
    });
}
