// Import and Export of the address book window: the phone book's names and
// fax numbers to and from vCard and CSV files.
#include "app_resources.h"
#include "windows/faxcontacts_dialog.h"
#include "faxcontacts_resource_ids.h"
#include "hand_over.h"
#include "windows/message_tip.h"
#include "phone_book/phone_book.h"
#include "phone_book/csv_import.h"
#include "phone_book/phone_book_files.h"
#include "phone_book/vcard_import.h"
#include "platform/common_dialogs.h"
#include "platform/files.h"
#include "platform/format.h"
#include "platform/handles.h"
#include "platform/text.h"

namespace {

// Pairs of description and pattern, each ending in a null; the list in two.
constexpr char16_t kFilter[] = u"vCard File(*.vcf)\0*.vcf\0CSV File(*.csv)\0*.csv\0";
constexpr DWORD kFilterChars = sizeof kFilter / sizeof kFilter[0];

std::u16string LowerExtension(std::u16string_view path) {
    std::size_t dot = path.find_last_of(u'.');
    std::size_t slash = path.find_last_of(u"\\/");
    if (dot == std::u16string_view::npos || (slash != std::u16string_view::npos && dot < slash))
        return {};
    return platform::LowerCase(path.substr(dot + 1));
}

struct ChosenFile {
    std::u16string path; // empty when the user cancelled
    DWORD type = 1;      // the chosen filter: 1 vCard, 2 CSV
};

ChosenFile AskForFile(HWND owner, bool save) {
    WCHAR path[MAX_PATH] = {};
    if (save)
        std::u16string_view(u"FaxPhoneBook").copy(path, MAX_PATH - 1);
    std::u16string filter(kFilter, kFilterChars);
    OPENFILENAMEW request{};
    request.lStructSize = sizeof request;
    request.hwndOwner = owner;
    request.lpstrFilter = filter.c_str();
    request.nFilterIndex = 1;
    request.lpstrFile = path;
    request.nMaxFile = MAX_PATH;
    request.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT;
    BOOL chosen = save ? GetSaveFileNameW(&request) : GetOpenFileNameW(&request);
    if (!chosen)
        return {};
    return {std::u16string(path), request.nFilterIndex};
}

bool ReadWholeFile(const std::u16string& path, std::string& bytes) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    bytes.clear();
    char chunk[65536];
    DWORD got = 0;
    bool ok = true;
    while ((ok = ReadFile(file, chunk, sizeof chunk, &got, nullptr) != FALSE) && got > 0)
        bytes.append(chunk, got);
    CloseHandle(file);
    return ok;
}

// What was taken and what was left: one entry or several, lines of a CSV
// file or cards of a vCard file.
std::u16string ImportSummary(int imported, int skipped, bool cards) {
    const UINT skippedText = cards ? (skipped == 1 ? IDS_IMPORT_SKIPPED_CARD : IDS_IMPORT_SKIPPED_CARDS)
                                   : (skipped == 1 ? IDS_IMPORT_SKIPPED_LINE : IDS_IMPORT_SKIPPED_LINES);
    return platform::Format(
        LoadFaxString(IDS_IMPORT_SUMMARY),
        platform::Format(LoadFaxString(imported == 1 ? IDS_IMPORTED_ENTRY : IDS_IMPORTED_ENTRIES), imported),
        platform::Format(LoadFaxString(skippedText), skipped));
}

} // namespace

void CFaxContactsDlg::OnImport() {
    std::u16string path = AskForFile(m_hWnd, false).path;
    if (path.empty())
        return;
    std::u16string extension = LowerExtension(path);
    std::string bytes;
    if (!ReadWholeFile(path, bytes)) {
        ShowMessageTip(IDS_FILE_OPEN_FAILED, IDS_CAPTION_IMPORT, FALSE);
        return;
    }
    ImportedEntries file;
    if (extension == u"vcf")
        file = EntriesFromVCard(bytes);
    else if (extension == u"csv")
        file = EntriesFromCsv(TextOfImportFile(bytes));
    int imported = 0;
    std::u16string ungrouped = UngroupedName();
    for (const ImportedEntry& entry : file.entries) {
        int number = FindFreeSpeedDial();
        if (number == -1) {
            ShowMessageTip(IDS_IMPORT_LIMIT, IDS_CAPTION_IMPORT, FALSE);
            break;
        }
        AddPhoneEntry(number, entry.name, entry.fax, ungrouped);
        ++imported;
    }
    if (imported == 0) {
        // Nothing taken: the book is as it was, and the user is told so.
        ShowMessageTip(IDS_IMPORT_NOTHING, IDS_CAPTION_IMPORT, FALSE);
        return;
    }
    RefreshPhoneBookList();
    MarkModified();
    ShowMessageTipText(ImportSummary(imported, file.skipped, extension == u"vcf"), IDS_CAPTION_IMPORT, FALSE);
}

void CFaxContactsDlg::OnExport() {
    ChosenFile chosen = AskForFile(m_hWnd, true);
    if (chosen.path.empty())
        return;
    // A name typed without the type's extension gets it, so the file is
    // written in the type the user chose.
    std::u16string extension = LowerExtension(chosen.path);
    if (extension != u"vcf" && extension != u"csv") {
        extension = chosen.type == 2 ? u"csv" : u"vcf";
        chosen.path += u"." + extension;
    }
    std::string bytes;
    if (extension == u"vcf") {
        bytes = VCardOfEntries(g_arrPhoneInfo);
    } else {
        bytes = CsvOfEntries(g_arrPhoneInfo, LoadFaxString(IDS_CSV_HEADER));
    }
    // A file that could not be written whole is removed and reported, never shown as exported.
    if (!WriteWholeFile(chosen.path, std::vector<std::uint8_t>(bytes.begin(), bytes.end()))) {
        ShowMessageTip(IDS_FILE_OPEN_FAILED, IDS_CAPTION_EXPORT, FALSE);
        return;
    }
    ShowMessageTip(IDS_EXPORT_DONE, IDS_CAPTION_EXPORT, FALSE);
}
