// The test user opens the sheet, shows every page, takes its picture and
// cancels: the queue's settings stay as they were.
#include "sheet_pictures.h"

#include <vector>

#include "error_words.h"
#include "platform/printer_interface.h"
#include "platform/property_sheets.h"
#include "platform/spooler.h"
#include "platform/test_user.h"
#include "platform/text.h"
#include "platform/win_errors.h"
#include "platform/window_picture.h"

namespace zeruv_sheet {
namespace {

// The document sheet as applications open it: the queue's own device mode
// first, then the sheet over it, so it shows the queue's settings.
struct DocumentSheet {
    bool started = false; // the plug-in gave the queue's device mode
    LONG answer = -1;     // the prompted call's answer
    std::vector<BYTE> chosen;
};

DocumentSheet ShowDocumentSheet(HANDLE printer, const std::u16string& queue) {
    DocumentSheet sheet;
    std::u16string name = queue;
    const LONG size = DocumentPropertiesW(nullptr, printer, name.data(), nullptr, nullptr, 0);
    std::vector<BYTE> current(size > 0 ? static_cast<std::size_t>(size) : 0);
    sheet.chosen.resize(current.size());
    auto* in = reinterpret_cast<DEVMODEW*>(current.data());
    auto* out = reinterpret_cast<DEVMODEW*>(sheet.chosen.data());
    sheet.started = size > 0 && DocumentPropertiesW(nullptr, printer, name.data(), in, nullptr, DM_OUT_BUFFER) == IDOK;
    if (sheet.started)
        sheet.answer =
            DocumentPropertiesW(nullptr, printer, name.data(), out, in, DM_IN_BUFFER | DM_OUT_BUFFER | DM_PROMPT);
    return sheet;
}

} // namespace


std::vector<std::filesystem::path> WriteSheetPictures(const std::u16string& queue, SheetKind kind,
                                                      const std::filesystem::path& folder, std::string& error) {
    std::vector<std::filesystem::path> written;
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec || !std::filesystem::is_directory(folder)) {
        error = "cannot make the folder " + folder.string();
        return {};
    }
    HANDLE printer = nullptr;
    if (!OpenPrinterW(queue.c_str(), &printer, nullptr)) {
        const DWORD rc = GetLastError();
        error = "no queue \"" + platform::ToUtf8(queue) + "\" on the machine" +
                (rc == ERROR_INVALID_PRINTER_NAME ? "" : " (" + zeruv_host::ErrorWords(rc) + ")");
        return {};
    }
    const char* prefix = kind == SheetKind::Document ? "document" : "device";
    bool shown = false;
    platform::TestUser user;
    user.WhenDialogWaits([&](HWND sheet) {
        shown = true;
        HWND tab = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETTABCONTROL, 0, 0));
        int pages = static_cast<int>(platform::TestUser::Items(tab).size());
        for (int i = 0; i < pages; ++i) {
            if (!user.ChoosePage(sheet, i)) {
                error = "page " + std::to_string(i + 1) + " could not be shown";
                break;
            }
            auto file = folder / (std::string(prefix) + "-" + std::to_string(i + 1) + ".png");
            if (!platform::SaveWindowPng(sheet, file)) {
                error = "cannot write " + file.string();
                break;
            }
            written.push_back(file);
        }
        user.PressSheetButton(sheet, IDCANCEL);
    });
    // Without its language library the printer's plug-in gives no device
    // mode (ERROR_INVALID_PARAMETER from the query) and refuses to open
    // its sheet (ERROR_CANCELLED): both stand for that cause here.
    bool ok = false;
    bool pluginStarted = true;
    if (kind == SheetKind::Document) {
        const DocumentSheet sheet = ShowDocumentSheet(printer, queue);
        pluginStarted = sheet.started;
        ok = sheet.started && sheet.answer >= 0;
    } else {
        ok = PrinterProperties(nullptr, printer) != FALSE;
    }
    const DWORD rc = GetLastError();
    ClosePrinter(printer);
    if (!ok || !shown) {
        const std::string what = std::string("the queue's plug-in showed no ") + prefix + " property sheet";
        if (ok)
            error = what;
        else if ((!pluginStarted && rc == ERROR_INVALID_PARAMETER) || rc == ERROR_CANCELLED)
            error = what + ": the printer's language library is not installed (error " + std::to_string(rc) + ")";
        else
            error = what + ": " + zeruv_host::ErrorWords(rc);
        return {};
    }
    if (!error.empty())
        return {};
    return written;
}

std::vector<std::filesystem::path> SetPrintingPreferences(const std::u16string& queue,
                                                          const std::vector<SheetChoice>& choices,
                                                          const std::filesystem::path& folder, std::string& error) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec || !std::filesystem::is_directory(folder)) {
        error = "cannot make the folder " + folder.string();
        return {};
    }
    // Storing the queue's default device mode takes the right to administer it.
    PRINTER_DEFAULTSW rights{nullptr, nullptr, PRINTER_ALL_ACCESS};
    HANDLE printer = nullptr;
    if (!OpenPrinterW(queue.c_str(), &printer, &rights)) {
        error = "the queue \"" + platform::ToUtf8(queue) + "\" cannot be opened to change its settings (error " +
                std::to_string(GetLastError()) + ")";
        return {};
    }
    std::vector<std::filesystem::path> written;
    platform::TestUser user;
    user.WhenDialogWaits([&](HWND sheet) {
        HWND tab = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETTABCONTROL, 0, 0));
        const int pages = static_cast<int>(platform::TestUser::Items(tab).size());
        for (int i = 0; i < pages; ++i) {
            if (!user.ChoosePage(sheet, i)) {
                error = "page " + std::to_string(i + 1) + " could not be shown";
                break;
            }
            for (const SheetChoice& choice : choices)
                if (choice.page == i && !user.Choose(platform::TestUser::PageItem(sheet, choice.control), choice.item))
                    error = "page " + std::to_string(i + 1) + " has no item " + std::to_string(choice.item + 1) +
                            " to choose in control " + std::to_string(choice.control);
            const auto file = folder / ("document-" + std::to_string(i + 1) + ".png");
            if (!error.empty())
                break;
            if (!platform::SaveWindowPng(sheet, file)) {
                error = "cannot write " + file.string();
                break;
            }
            written.push_back(file);
        }
        user.PressSheetButton(sheet, error.empty() ? IDOK : IDCANCEL);
    });
    // The sheet over the queue's own settings, as the printer's preferences show them.
    DocumentSheet sheet = ShowDocumentSheet(printer, queue);
    const bool shown = sheet.started && sheet.answer == IDOK;
    if (shown && error.empty()) {
        PRINTER_INFO_8W settings{reinterpret_cast<DEVMODEW*>(sheet.chosen.data())};
        if (!SetPrinterW(printer, 8, reinterpret_cast<LPBYTE>(&settings), 0))
            error = "the queue's settings could not be stored (error " + std::to_string(GetLastError()) + ")";
    } else if (error.empty()) {
        error = "the queue's plug-in showed no document property sheet, or it was not closed with OK (error " +
                std::to_string(GetLastError()) + ")";
    }
    ClosePrinter(printer);
    if (!error.empty())
        return {};
    return written;
}

} // namespace zeruv_sheet
