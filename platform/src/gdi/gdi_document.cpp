// Documents on a printer DC: the spooler job, the driver's document and page
// calls and the interface library's document events, in the order GDI
// makes them.
#include <string>

#include "gdi_printer_internal.h"
#include "platform/spooler.h"

using namespace platform::gdi;

namespace {

// The DC and its printer when `hdc` is a printer DC; else ERROR_INVALID_HANDLE.
std::shared_ptr<DeviceContext> PrinterDC(HDC hdc) {
    auto dc = LookupDC(hdc);
    if (dc && !dc->printer) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return dc;
}

int Fail(DWORD error) {
    SetLastError(error);
    return SP_ERROR;
}

// A driver call that failed with `error` as its last error: a full disk
// stays what the driver met, as an application must tell its user of it
// (what was once SP_OUTOFDISK); any other failure is the print cancelled.
int DriverFailed(DWORD error = GetLastError()) {
    return Fail(error == ERROR_DISK_FULL ? error : ERROR_PRINT_CANCELLED);
}

// The spooler said the job was cancelled (by its driver, the user or anyone
// who may): GDI ends the document itself, as an application must not, and
// every later call on it fails.
int JobCancelled(HDC hdc) {
    AbortDoc(hdc);
    return Fail(ERROR_PRINT_CANCELLED);
}

// A page call the driver (`byDriver`) or the spooler failed: cancelled when
// the spooler said so, to the page or to the driver's writes; else the
// failure as the driver or the spooler met it.
int PageFailed(HDC hdc, bool byDriver) {
    if (GetLastError() == ERROR_PRINT_CANCELLED) return JobCancelled(hdc);
    return byDriver ? DriverFailed() : SP_ERROR;
}

} // namespace

int StartDocW(HDC hdc, const DOCINFOW* doc) {
    auto dc = PrinterDC(hdc);
    if (!dc) return SP_ERROR;
    PrinterDevice& p = *dc->printer;
    if (!doc || p.inDocument) return Fail(ERROR_INVALID_PARAMETER);
    const DOCINFOW* given = doc;
    if (DocumentEvent(p, hdc, DOCUMENTEVENT_STARTDOCPRE, sizeof given, &given) == DOCUMENTEVENT_FAILURE)
        return Fail(ERROR_CANCELLED);

    std::u16string name = doc->lpszDocName ? doc->lpszDocName : u"";
    DOC_INFO_1W info{name.data(), const_cast<LPWSTR>(doc->lpszOutput), const_cast<LPWSTR>(doc->lpszDatatype)};
    DWORD job = StartDocPrinterW(p.printer, 1, reinterpret_cast<LPBYTE>(&info));
    if (!job) return SP_ERROR;
    SetLastError(ERROR_SUCCESS);
    if (!p.device.Fn<PFN_DrvStartDoc>(INDEX_DrvStartDoc)(p.device.surface, name.data(), job)) {
        const int failed = DriverFailed();
        AbortPrinter(p.printer);
        return failed;
    }
    p.inDocument = true;
    p.jobId = job;
    LONG jobId = static_cast<LONG>(job);
    if (DocumentEvent(p, hdc, DOCUMENTEVENT_STARTDOCPOST, sizeof jobId, &jobId) == DOCUMENTEVENT_FAILURE) {
        AbortDoc(hdc);
        return Fail(ERROR_CANCELLED);
    }
    return static_cast<int>(job);
}

int StartPage(HDC hdc) {
    auto dc = PrinterDC(hdc);
    if (!dc) return SP_ERROR;
    PrinterDevice& p = *dc->printer;
    if (!p.inDocument || p.inPage) return Fail(ERROR_INVALID_PARAMETER);
    if (DocumentEvent(p, hdc, DOCUMENTEVENT_STARTPAGE, 0, nullptr) == DOCUMENTEVENT_FAILURE)
        return Fail(ERROR_CANCELLED);
    if (!StartPagePrinter(p.printer)) return PageFailed(hdc, false);
    // A banded device sees the page only at its end, once per band.
    SetLastError(ERROR_SUCCESS);
    if (p.device.banded)
        p.kept.clear();
    else if (!p.device.Fn<PFN_DrvStartPage>(INDEX_DrvStartPage)(p.device.surface))
        return PageFailed(hdc, true);
    p.inPage = true;
    return 1;
}

int EndPage(HDC hdc) {
    auto dc = PrinterDC(hdc);
    if (!dc) return SP_ERROR;
    PrinterDevice& p = *dc->printer;
    if (!p.inPage) return Fail(ERROR_INVALID_PARAMETER);
    DocumentEvent(p, hdc, DOCUMENTEVENT_ENDPAGE, 0, nullptr);
    p.inPage = false;
    SetLastError(ERROR_SUCCESS);
    bool sent = p.device.banded ? PlayBands(hdc, *dc)
                                : p.device.Fn<PFN_DrvSendPage>(INDEX_DrvSendPage)(p.device.surface);
    p.kept.clear();
    if (!sent) return PageFailed(hdc, true);
    return EndPagePrinter(p.printer) ? 1 : PageFailed(hdc, false);
}

int EndDoc(HDC hdc) {
    auto dc = PrinterDC(hdc);
    if (!dc) return SP_ERROR;
    PrinterDevice& p = *dc->printer;
    if (!p.inDocument) return Fail(ERROR_INVALID_PARAMETER);
    // The last page is finished, not lost.
    bool ok = !p.inPage || EndPage(hdc) > 0;
    if (!p.inDocument) return SP_ERROR; // its job was cancelled: the page ended it
    DWORD error = ok ? ERROR_SUCCESS : GetLastError();
    DocumentEvent(p, hdc, DOCUMENTEVENT_ENDDOCPRE, 0, nullptr);
    SetLastError(ERROR_SUCCESS);
    if (!p.device.Fn<PFN_DrvEndDoc>(INDEX_DrvEndDoc)(p.device.surface, 0)) {
        error = ok ? GetLastError() : error;
        ok = false;
    }
    p.inDocument = false;
    p.jobId = 0;
    // A document the driver could not finish leaves no job behind.
    if (!ok) {
        AbortPrinter(p.printer);
    } else if (!EndDocPrinter(p.printer)) {
        ok = false;
        error = GetLastError();
    }
    DocumentEvent(p, hdc, DOCUMENTEVENT_ENDDOCPOST, 0, nullptr);
    return ok ? 1 : DriverFailed(error);
}

int AbortDoc(HDC hdc) {
    auto dc = PrinterDC(hdc);
    if (!dc) return SP_ERROR;
    PrinterDevice& p = *dc->printer;
    if (!p.inDocument) return Fail(ERROR_INVALID_PARAMETER);
    DocumentEvent(p, hdc, DOCUMENTEVENT_ABORTDOC, 0, nullptr);
    p.inPage = false;
    p.kept.clear();
    p.device.Fn<PFN_DrvEndDoc>(INDEX_DrvEndDoc)(p.device.surface, ED_ABORTDOC);
    AbortPrinter(p.printer);
    p.inDocument = false;
    p.jobId = 0;
    return 1;
}

int ExtEscape(HDC hdc, int escape, int cbInput, LPCSTR input, int cbOutput, LPSTR output) {
    auto dc = LookupDC(hdc);
    if (!dc) return -1;
    if (!dc->printer) return 0; // memory DCs know no escapes
    if (cbInput < 0 || cbOutput < 0 || (cbInput && !input) || (cbOutput && !output)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    PrinterDevice& p = *dc->printer;
    DOCEVENT_ESCAPE event{escape, cbInput, const_cast<char*>(input)};
    DocumentEvent(p, hdc, DOCUMENTEVENT_ESCAPE, sizeof event, &event);
    auto drvEscape = p.device.Fn<PFN_DrvEscape>(INDEX_DrvEscape);
    if (!drvEscape) return 0;
    return static_cast<int>(drvEscape(p.device.surface, static_cast<ULONG>(escape), static_cast<ULONG>(cbInput),
                                      const_cast<char*>(input), static_cast<ULONG>(cbOutput), output));
}
