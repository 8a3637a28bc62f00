#include "hand_over.h"

#include <cstring>

#include "command_line.h"
#include "faxcontacts_globals.h"
#include "faxcontacts_resource_ids.h"
#include "fax_trace.h"
#include "windows/message_tip.h"
#include "phone_book/phone_book.h"
#include "platform/bytes.h"
#include "platform/codepages.h"
#include "platform/dialogs.h"
#include "platform/files.h"
#include "platform/format.h"
#include "platform/handles.h"
#include "platform/known_folders.h"

namespace {

constexpr char kSignature[] = "000000-FAXINFO-00001";
constexpr std::size_t kSignatureBytes = 20;

void WriteSlot(platform::ByteWriter& w, std::u16string_view text) {
    char field[kPhoneTextBytes + 1] = {};
    StorePhoneText(field, text); // a 32-byte text fills the slot without terminator
    w.bytes(field, kInfoSlotBytes);
}

} // namespace

std::optional<std::vector<std::uint8_t>> EncodeFaxInfo(const std::vector<std::u16string>& numbers, bool cover,
                                                       std::u16string_view coverName) {
    // The driver's job block holds no more.
    if (numbers.size() > kMaxInfoNumbers)
        return std::nullopt;
    std::vector<std::uint8_t> out;
    platform::ByteWriter w(out);
    w.bytes(kSignature, kSignatureBytes);
    w.u8(static_cast<std::uint8_t>(numbers.size()));
    for (const std::u16string& number : numbers)
        WriteSlot(w, number);
    w.u8(cover ? 1 : 0);
    WriteSlot(w, cover ? coverName : std::u16string_view());
    return out;
}

std::u16string InfoFileName(int jobNumber) { return platform::Format(u"%dINFO", jobNumber); }
std::u16string CoverFileName(int jobNumber) { return platform::Format(u"%dCover", jobNumber); }
std::u16string FaxFolderPath(const std::u16string& fileName) { return g_strFaxFolder + fileName; }

bool WriteWholeFile(const std::u16string& path, const std::vector<std::uint8_t>& bytes) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    bool ok = bytes.empty() || (WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
                                written == bytes.size());
    ok = CloseHandle(file) && ok;
    if (!ok)
        DeleteFileW(path.c_str()); // a cut file would read as a smaller job
    return ok;
}

void InitFaxFolder(HWND owner) {
    char appData[MAX_PATH] = {};
    if (SHGetFolderPathA(nullptr, CSIDL_APPDATA | CSIDL_FLAG_CREATE, nullptr, SHGFP_TYPE_CURRENT, appData) != S_OK) {
        MessageBoxW(owner, u"SHGetFolderPathA ERROR", nullptr, MB_OK);
        g_strFaxFolder.clear();
        return;
    }
    std::string dureve = std::string(appData) + "\\DUREVE";
    g_strFaxFolder = platform::AnsiToWide(dureve + "\\Fax\\");
    // Folders that exist already are fine.
    CreateDirectoryA(dureve.c_str(), nullptr);
    CreateDirectoryA((dureve + "\\Fax").c_str(), nullptr);
}

BOOL WriteInfoFileToUI(HWND dialog, const HandOverChoice& choice, const CoverRenderer& renderCover) {
    int job = FaxJobNumber();
    std::u16string coverName;
    if (choice.useCover) {
        coverName = CoverFileName(job);
        if (!renderCover || !renderCover(FaxFolderPath(coverName))) {
            FaxTrace(u"RenderCoverFile failed");
            ShowMessageTip(IDS_FILE_OPEN_FAILED, IDS_CAPTION_SEND_FAX, FALSE);
            return FALSE;
        }
    }
    std::vector<std::u16string> numbers = choice.recipientNumbers;
    if (numbers.empty() && !choice.numberBoxText.empty())
        numbers.push_back(choice.numberBoxText);
    auto bytes = EncodeFaxInfo(numbers, choice.useCover, coverName);
    std::u16string path = FaxFolderPath(InfoFileName(job));
    if (!bytes || !WriteWholeFile(path, *bytes)) {
        FaxTrace(u"WriteInfoFileToUI failed: " + path);
        ShowMessageTip(IDS_FILE_OPEN_FAILED, IDS_CAPTION_SEND_FAX, FALSE);
        return FALSE;
    }
    FaxTrace(platform::Format(choice.useCover ? u"有封面；传真号码个数 = %d" : u"无封面；传真号码个数 = %d",
                              static_cast<int>(numbers.size())));
    FaxTrace(u"OnOK：0");
    EndDialog(dialog, IDOK);
    return TRUE;
}

BOOL WriteNullFileToUI() {
    std::u16string path = FaxFolderPath(InfoFileName(FaxJobNumber()));
    FaxTrace(path);
    bool ok = WriteWholeFile(path, {});
    FaxTrace(ok ? u"WriteNullFileToUI: TRUE" : u"WriteNullFileToUI: FALSE");
    return ok ? TRUE : FALSE;
}
