// The worker's first step: every file of the package where the later steps
// and the installed software expect it, as the configuration names them.
#include <vector>

#include "system/file_checks.h"
#include "system/install_support.h"
#include "platform/files.h"
#include "platform/libraries.h"
#include "platform/processes.h"
#include "platform/registry.h"
#include "platform/text.h"
#include "setup_engine/build_variant.h"
#include "setup_engine/driver_packages.h"
#include "setup_engine/file_copy.h"
#include "setup_engine/install_worker.h"
#include "setup_engine/message_box.h"
#include "setup_engine/setup_config.h"

namespace {

constexpr std::size_t kProgramFilesChars = 511;
constexpr std::size_t kTreePathChars = 1023;
constexpr char16_t kFlashClassKey[] = u"CLSID\\{D27CDB6E-AE6D-11CF-96B8-444553540000}";

ConfigEntryList FolderLevels() {
    ConfigEntryList levels;
    XmlGetElementList(u"/SERTUP_INFO/CreateFolder/Folder/Dir", "", levels);
    return levels;
}

// Copies the first file that matches `source` to `targetFolder`\name; a
// value that matches nothing is skipped (with a trace line, so a deliverable
// the build does not have yet shows in the log).
void CopyMatched(const std::u16string& source, const std::u16string& targetFolder) {
    const std::u16string name = FirstMatchName(source);
    if (name.empty()) {
        DebugOut(u"not in the package, skipped: " + source);
        return;
    }
    CopyFileWithRetry(source.substr(0, source.find_last_of(u'\\') + 1) + name, JoinPath(targetFolder, name));
}

ConfigEntryList Texts(std::u16string_view path, std::u16string_view selector) {
    ConfigEntryList list;
    XmlSelectTexts(path, selector, list);
    return list;
}

} // namespace

std::u16string UninstallerFolder() {
    std::u16string folder = CutText(SystemFolder(), 259);
    for (const ConfigEntry& level : FolderLevels())
        folder += u"\\" + std::u16string(level.text);
    return folder + u"\\" + ConfigText(u"/SERTUP_INFO/CreateFolder/uisname");
}

void CreateFolderPath(const std::u16string& path) {
    if (path.size() < 3)
        return;
    // Making the whole path at once is the usual case, and also tells whether it exists.
    if (CreateDirectoryW(path.c_str(), nullptr)) {
        NoteCreatedFolder(path);
        return;
    }
    if (GetLastError() == ERROR_ALREADY_EXISTS)
        return;
    for (std::size_t at = path.find(u'\\', 3); at != std::u16string::npos; at = path.find(u'\\', at + 1))
        if (CreateDirectoryW(path.substr(0, at).c_str(), nullptr))
            NoteCreatedFolder(path.substr(0, at));
    if (CreateDirectoryW(path.c_str(), nullptr))
        NoteCreatedFolder(path);
}

void CopyUninstallerFiles(std::u16string_view languageName) {
    const std::u16string installer = InstallerFolder();
    // The uninstaller folder, level by level.
    std::u16string folder = CutText(SystemFolder(), 259);
    for (const ConfigEntry& level : FolderLevels())
        CreateFolderIfMissing(folder += u"\\" + std::u16string(level.text));
    CreateFolderIfMissing(folder += u"\\" + ConfigText(u"/SERTUP_INFO/CreateFolder/uisname"));
    // The program last: once it is there, so is everything it reads.
    CopyFileWithRetry(JoinPath(installer, u"SetupCFG.xml"), folder + u"\\SetupCFG.xml");
    // The uninstaller draws its pages from the bitmap library beside it, as
    // the installer does from its own; without it they lose their skin.
    CopyMatched(JoinPath(installer, BitmapLibraryName()), folder);
    for (const std::u16string& value :
         {ConfigText(u"/SERTUP_INFO/ICON/iconfile"), ConfigTextByBit(u"/SERTUP_INFO/DLL_UNSETUP/source_dll", languageName),
          ConfigTextBit(u"/SERTUP_INFO/CreateFolder/uisexe")})
        if (!value.empty())
            CopyMatched(JoinPath(installer, value), folder);
}

void CopyProgramFiles(std::u16string_view languageName) {
    const std::u16string installer = InstallerFolder();
    // Driver files of the system family: the common destinations, then the processor's.
    const std::u16string base = u"/SERTUP_INFO/COPYFILES" + std::u16string(GetOsStyleSegment());
    const std::u16string drive = SystemDrive();
    for (const std::u16string& segment : {std::u16string(u"/Common"), std::u16string(ProcessorSegment())}) {
        ConfigEntryList destinations;
        XmlSelectList(base + segment, "ID", destinations);
        for (const ConfigEntry& destination : destinations) {
            const std::u16string target = JoinPath(drive, destination.text);
            CreateFolderPath(target);
            for (const ConfigEntry& file : Texts(u"/SERTUP_INFO/COPYFILES/sourcefile", destination.attribute)) {
                std::u16string value = file.text;
                ReplaceSystembit(value);
                CopyMatched(JoinPath(installer, value), target);
            }
        }
    }

    // The help file of the language, beside the driver.
    const std::u16string help = ConfigTextBy(u"/SERTUP_INFO/PRTCHMFILE/source_chm", languageName);
    if (!help.empty())
        CopyMatched(JoinPath(installer, help), PrinterDriverFolder({}) + u"\\3");
}

int CopyFolderTree(const std::u16string& source, const std::u16string& destination, std::size_t prefixLength) {
    WIN32_FIND_DATAW data{};
    HANDLE find = FindFirstFileW((source + u"\\*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE)
        return 2;
    do {
        const std::u16string name = data.cFileName;
        if (name == u"." || name == u"..")
            continue;
        const std::u16string item = CutText(source + u"\\" + name, kTreePathChars);
        const std::u16string relative = item.size() > prefixLength + 1 ? item.substr(prefixLength + 1) : name;
        const std::u16string target = destination + u"\\" + relative;
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            CreateFolderIfMissing(target);
            CopyFolderTree(item, destination, prefixLength);
        } else {
            CopyFileWithRetry(item, target);
        }
    } while (FindNextFileW(find, &data));
    FindClose(find);
    return 0;
}

int CopyFolderOrQuit(std::u16string_view sourceFolder, std::u16string_view destinationFolder,
                     std::size_t sourceLength, std::u16string_view languageName) {
    if (CopyFolderTree(std::u16string(sourceFolder), std::u16string(destinationFolder), sourceLength) == 2) {
        SetupMessageBox(LangText(203), LangText(156), MB_OK | RightToLeftStyle(languageName));
        ExitProcess(1);
    }
    return 0;
}

void InstallWorker::CopyProgramFolderFiles() {
    ConfigEntryList destinations;
    XmlSelectList(u"/SERTUP_INFO/Program/Dst" + std::u16string(ProcessorSegment()), "ID", destinations);
    DebugOut(u"Ready Copy files to Program...");
    const std::u16string installer = InstallerFolder();
    for (const ConfigEntry& destination : destinations) {
        const std::u16string folder =
            JoinPath(CutText(context_.programFilesFolder, kProgramFilesChars), destination.text);
        CreateFolderPath(folder);
        for (const ConfigEntry& file : Texts(u"/SERTUP_INFO/Program/sourcefile", destination.attribute)) {
            DebugOut(u"Files is checking to copy...");
            std::u16string value = file.text;
            ReplaceSystembit(value);
            DebugOut(JoinPath(installer, value));
            CopyMatched(JoinPath(installer, value), folder);
        }
    }
}

bool IsFlashControlRegistered() {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, kFlashClassKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

int GetOutdatedFlashServer(std::u16string& serverPath) {
    HKEY key = nullptr;
    WCHAR server[MAX_PATH] = {};
    DWORD size = sizeof server - sizeof(WCHAR);
    bool found = false;
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, (std::u16string(kFlashClassKey) + u"\\InprocServer32").c_str(), 0, KEY_READ,
                      &key) == ERROR_SUCCESS) {
        found = RegQueryValueExW(key, nullptr, nullptr, nullptr, reinterpret_cast<LPBYTE>(server), &size) ==
                    ERROR_SUCCESS && server[0] && PathExists(server);
        RegCloseKey(key);
    }
    // The machine's files carry no version resource: a registered file that
    // exists has a version nobody can read.
    if (found)
        return 2;
    serverPath = CutText(server, 129);
    return 3;
}

void InstallWorker::InstallFlashControl() {
    const std::u16string value = ConfigTextByBit(u"/SERTUP_INFO/DLL_NORMAL/source_dll", u"Flash");
    if (value.empty())
        return;
    const std::u16string source = JoinPath(InstallerFolder(), value);
    std::u16string registered;
    if (IsFlashControlRegistered() && GetOutdatedFlashServer(registered) == 0)
        return;
    const std::u16string name = FirstMatchName(source);
    if (name.empty()) {
        DebugOut(u"not in the package, skipped: " + source);
        return;
    }
    // Only the package's own target: a control registered elsewhere belongs
    // to another program and is never overwritten.
    const std::u16string target = SystemFolder() + u"\\" + name;
    if (!CopyFileWithRetry(source.substr(0, source.find_last_of(u'\\') + 1) + name, target)) {
        SetupMessageBox(LangText(182), LangText(156), MB_OK);
        return;
    }
    if (HMODULE control = LoadLibraryW(target.c_str())) {
        using RegisterProc = HRESULT (*)();
        if (auto reg = reinterpret_cast<RegisterProc>(
                reinterpret_cast<void (*)()>(GetProcAddress(control, "DllRegisterServer"))))
            reg();
        FreeLibrary(control);
    }
}

bool InstallWorker::CopyInstallFiles() {
    const std::u16string installer = InstallerFolder();
    const std::u16string language = context_.languageName;
    StartCopyRecord();
    // The uninstall entry comes before any file, and the uninstaller with its
    // configuration right after it: an install that is ended half way (the
    // machine turned off, the process killed) leaves nothing that the entry
    // cannot take off.
    WriteUninstallEntry(context_.chosenModel, language);
    CopyUninstallerFiles(language);
    CopyProgramFiles(language);
    CopyTwainFiles();
    CopyProgramFolderFiles();
    InstallFlashControl();
    Progress(5);
    // The printer INF and the folders below were checked before anything was copied.
    Progress(10);
    std::u16string folder = context_.programFilesFolder;
    for (const ConfigEntry& level : FolderLevels())
        CreateFolderIfMissing(folder += u"\\" + std::u16string(level.text));
    Progress(15);
    for (const std::u16string& value : SourceFolders()) {
        const std::u16string source = JoinPath(installer, value), destination = JoinPath(folder, value);
        CreateFolderPath(destination);
        CopyFolderOrQuit(source, destination, source.size(), language);
    }
    Progress(25);
    const std::u16string inf = ConfigTextBy(u"/SERTUP_INFO/INF/Infinpackage", u"PRINTER");
    CopyFileWithRetry(JoinPath(installer, inf), JoinPath(folder, inf));
    for (const char16_t* path : {u"/SERTUP_INFO/CAT/catfile", u"/SERTUP_INFO/PRTCHMFILE/source_chm"}) {
        ConfigEntryList files;
        XmlGetElementList(path, "", files);
        for (const ConfigEntry& file : files)
            CopyFileWithRetry(JoinPath(installer, file.text), JoinPath(folder, file.text));
    }
    // A copy that failed (a full disk) leaves no half install: what the
    // step made goes, and the worker reports why.
    if (CopyFault() != ERROR_SUCCESS) {
        DebugOut(u"cannot copy " + CopyFaultTarget() + u", error " + platform::ToUtf16(std::to_string(CopyFault())));
        UndoRecordedCopies();
        return false;
    }
    // The record runs on through the later steps: one that finds the disk
    // full takes back what this step copied too (see doInstall).
    return true;
}
