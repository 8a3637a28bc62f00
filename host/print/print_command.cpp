#include "print_command.h"

#include <algorithm>

#include "cfgfile/settings_store.h"
#include "platform/gdi.h"
#include "platform/printer_interface.h"
#include "platform/spooler.h"
#include "platform/text.h"
#include "error_words.h"
#include "job_report.h"
#include "image_rows.h"
#include "print_images.h"
#include "print_options.h"
#include "print_test_page.h"
#include "queue_limits.h"

namespace zeruv_print {
namespace {

std::string U8(const std::u16string& s) { return platform::ToUtf8(s); }

bool DefaultQueue(std::u16string& queue) {
    DWORD size = 0;
    GetDefaultPrinterW(nullptr, &size);
    if (!size) return false;
    std::u16string name(size, u'\0');
    if (!GetDefaultPrinterW(name.data(), &size)) return false;
    queue = name.c_str();
    return !queue.empty();
}

bool NameDevice(std::vector<BYTE>& devmode, const std::u16string& queue) {
    auto* d = reinterpret_cast<DEVMODEW*>(devmode.data());
    std::u16string name = queue.substr(0, 31);
    std::fill(std::begin(d->dmDeviceName), std::end(d->dmDeviceName), u'\0');
    name.copy(d->dmDeviceName, name.size());
    return true;
}

// The queue's default device mode; a public part of our own when it has
// none. Device name filled in either way.
bool QueueDevmode(const std::u16string& queue, std::vector<BYTE>& devmode) {
    HANDLE printer = nullptr;
    if (!OpenPrinterW(queue.c_str(), &printer, nullptr)) return false;
    // The interface library's answer first; the queue's stored default else.
    std::u16string device = queue;
    LONG size = DocumentPropertiesW(nullptr, printer, device.data(), nullptr, nullptr, 0);
    if (size >= static_cast<LONG>(offsetof(DEVMODEW, dmOrientation)) && size < (1 << 20)) {
        devmode.assign(std::max<std::size_t>(size, sizeof(DEVMODEW)), 0);
        if (DocumentPropertiesW(nullptr, printer, device.data(), reinterpret_cast<DEVMODEW*>(devmode.data()), nullptr,
                                DM_OUT_BUFFER) == IDOK) {
            ClosePrinter(printer);
            return NameDevice(devmode, queue);
        }
    }
    DWORD needed = 0;
    GetPrinterW(printer, 2, nullptr, 0, &needed);
    std::vector<BYTE> info(std::max<DWORD>(needed, sizeof(PRINTER_INFO_2W)));
    bool ok = needed && GetPrinterW(printer, 2, info.data(), needed, &needed);
    ClosePrinter(printer);
    if (!ok) return false;
    const DEVMODEW* dm = reinterpret_cast<const PRINTER_INFO_2W*>(info.data())->pDevMode;
    if (dm && dm->dmSize >= offsetof(DEVMODEW, dmOrientation) && dm->dmSize <= sizeof(DEVMODEW)) {
        const BYTE* bytes = reinterpret_cast<const BYTE*>(dm);
        devmode.assign(bytes, bytes + dm->dmSize + dm->dmDriverExtra);
        if (devmode.size() < sizeof(DEVMODEW)) devmode.resize(sizeof(DEVMODEW), 0);
    } else {
        // Neither the interface library nor the queue has one: a public part
        // of what every driver takes, one portrait copy, its fields named.
        devmode.assign(sizeof(DEVMODEW), 0);
        auto* fresh = reinterpret_cast<DEVMODEW*>(devmode.data());
        fresh->dmSpecVersion = 0x401;
        fresh->dmSize = sizeof(DEVMODEW);
        fresh->dmFields = DM_ORIENTATION | DM_COPIES;
        fresh->dmOrientation = DMORIENT_PORTRAIT;
        fresh->dmCopies = 1;
    }
    return NameDevice(devmode, queue);
}

std::string CreateFailure(const std::u16string& queue, DWORD error) {
    std::string q = "'" + U8(queue) + "'";
    switch (error) {
    case ERROR_INVALID_PRINTER_NAME: return "there is no print queue " + q;
    case ERROR_MOD_NOT_FOUND: return "the driver library of queue " + q + " cannot be loaded";
    case ERROR_PROC_NOT_FOUND:
        return "the driver library of queue " + q + " lacks an entry point GDI needs (DrvEnableDriver or one of "
               "its functions)";
    default:
        return "the driver of queue " + q + " refused the device: " + zeruv_host::ErrorWords(error);
    }
}


// The page's image, strip by strip, one to one; false with the reason when
// a strip cannot be drawn (GDI's error) or read (`unreadable` set).
bool DrawImage(HDC hdc, PageStrips& strips, PagePlacement& place, std::string& unreadable) {
    SetStretchBltMode(hdc, HALFTONE);
    PageStrip strip;
    while (strips.NextStrip(strip, unreadable)) {
        place.SetStripRows(strip.rows);
        const bool drawn = StretchDIBits(hdc, place.x, place.y + strip.top, place.width, strip.rows, 0, 0, place.width,
                                         strip.rows, strip.bits, place.bmi(), DIB_RGB_COLORS, SRCCOPY) != 0;
        strips.Done(strip);
        if (!drawn) return false;
    }
    return unreadable.empty();
}

// The user's printer settings (custom papers among them): a damaged file is
// said once, then written anew with what reads whole; the print goes on.
void TellOfDamagedSettings(std::ostream& err) {
    std::u16string path;
    if (!printprops::IsSettingsFileDamaged() || !printprops::GetSettingsFilePath(path)) return;
    err << "zeruv-print: the printer settings file " << U8(path)
        << " was damaged: saved settings that could not be read were left out, the others kept\n";
    printprops::RepairSettingsFile();
}

} // namespace

int RunPrintCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err, DWORD* printedJob) {
    PrintOptions o;
    std::string message;
    if (const ParseResult parsed = ParsePrintOptions(args, o, message); parsed != ParseResult::Taken) {
        err << "zeruv-print: " << message << "\n" << (parsed == ParseResult::Malformed ? kPrintUsage : "");
        return 2;
    }
    // Every image is checked before a job exists, so a bad file leaves none;
    // each is read when its page is printed, so one page is held at a time.
    for (const std::string& path : o.images)
        if (!CheckPageImage(path, message)) {
            err << "zeruv-print: cannot print '" << path << "': " << message << "\n";
            return 1;
        }
    if (o.queue.empty() && !DefaultQueue(o.queue)) {
        err << "zeruv-print: the machine has no default printer; name a queue with -p\n";
        return 1;
    }
    std::vector<BYTE> devmode;
    if (!QueueDevmode(o.queue, devmode)) {
        err << "zeruv-print: " << CreateFailure(o.queue, ERROR_INVALID_PRINTER_NAME) << "\n";
        return 1;
    }
    if (!FitsQueue(o, o.queue, message)) {
        err << "zeruv-print: " << message << "\n";
        return 2;
    }
    ApplyPrintOptions(o, *reinterpret_cast<DEVMODEW*>(devmode.data()));
    TellOfDamagedSettings(err);

    HDC hdc = CreateDCW(u"WINSPOOL", o.queue.c_str(), nullptr, reinterpret_cast<DEVMODEW*>(devmode.data()));
    if (!hdc) {
        err << "zeruv-print: " << CreateFailure(o.queue, GetLastError()) << "\n";
        return 1;
    }
    DOCINFOW doc{sizeof(DOCINFOW), o.title.c_str(), nullptr, nullptr, 0};
    int job = StartDocW(hdc, &doc);
    if (job <= 0) {
        err << "zeruv-print: the document could not be started: " << zeruv_host::ErrorWords(GetLastError()) << "\n";
        DeleteDC(hdc);
        return 1;
    }
    std::size_t pages = o.testPage ? 1 : o.images.size();
    PageStrips strips(o.testPage ? std::vector<std::string>{} : o.images, GetDeviceCaps(hdc, HORZRES),
                      GetDeviceCaps(hdc, VERTRES));
    const auto cancel = [&](const std::string& why) {
        AbortDoc(hdc);
        DeleteDC(hdc);
        err << "zeruv-print: " << why << "; the job was cancelled\n";
        return 1;
    };
    // A page GDI refused: a job cancelled in its queue (a fax in the address
    // book) is said in words, and is no job to name.
    const auto pageFailed = [&](std::size_t page) {
        const DWORD error = GetLastError();
        const std::string cancelled = CancelledInQueue(o.queue, static_cast<DWORD>(job), error);
        if (cancelled.empty())
            return cancel("page " + std::to_string(page) + " could not be printed: " + PrintFailure(error));
        DeleteDC(hdc);
        err << "zeruv-print: " << cancelled << "\n";
        return 1;
    };
    for (std::size_t i = 0; i < pages; ++i) {
        // A file changed since it was checked, or whose pixels turn out
        // broken, cancels the job.
        PagePlacement place;
        std::string unreadable;
        if (!o.testPage && !strips.NextPage(place, unreadable))
            return cancel("cannot print '" + o.images[i] + "': " + unreadable);
        bool ok = StartPage(hdc) > 0;
        ok = ok && (o.testPage ? DrawTestPage(hdc) : DrawImage(hdc, strips, place, unreadable));
        if (!unreadable.empty()) return cancel("cannot print '" + o.images[i] + "': " + unreadable);
        ok = ok && EndPage(hdc) > 0;
        if (!ok) return pageFailed(i + 1);
    }
    bool ended = EndDoc(hdc) > 0;
    DWORD error = GetLastError();
    DeleteDC(hdc);
    if (!ended) {
        err << "zeruv-print: the document could not be finished: " << PrintFailure(error)
            << "; the job was cancelled\n";
        return 1;
    }

    DWORD counted = static_cast<DWORD>(pages);
    HANDLE printer = nullptr;
    if (OpenPrinterW(o.queue.c_str(), &printer, nullptr)) {
        DWORD needed = 0;
        GetJobW(printer, static_cast<DWORD>(job), 2, nullptr, 0, &needed);
        std::vector<BYTE> info(std::max<DWORD>(needed, sizeof(JOB_INFO_2W)));
        if (needed && GetJobW(printer, static_cast<DWORD>(job), 2, info.data(), needed, &needed))
            counted = reinterpret_cast<const JOB_INFO_2W*>(info.data())->TotalPages;
        ClosePrinter(printer);
    }
    ReportJob(out, static_cast<DWORD>(job), counted);
    if (printedJob) *printedJob = static_cast<DWORD>(job);
    return 0;
}

} // namespace zeruv_print
