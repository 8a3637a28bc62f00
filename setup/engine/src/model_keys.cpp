// The model keys the package's plug-ins and programs read, the default
// printer and the programs that start with Windows.
#include <vector>

#include "install_support.h"
#include "platform/clock.h"
#include "platform/known_folders.h"
#include "platform/format.h"
#include "platform/processes.h"
#include "platform/registry.h"
#include "platform/win_errors.h"
#include "platform/spooler.h"
#include "setup_engine/install_worker.h"
#include "setup_engine/setup_config.h"
#include "setup_engine/system_checks.h"

namespace {

// Values under this key of HKEY_LOCAL_MACHINE are commands Windows starts at each user logon;
// SetRunValue writes one per startup program.
constexpr char16_t kRunKey[] = u"Software\\Microsoft\\Windows\\CurrentVersion\\Run";

// REG_SZ data: two bytes a character, no terminating zero.
LONG SetText(HKEY key, std::u16string_view name, std::u16string_view data) {
    // The name is copied so that it ends with a zero for the API; the data needs none, since its
    // length goes in as bytes, for example 4 for "en".
    const std::u16string value(name);
    return RegSetValueExW(key, value.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(data.data()),
                          static_cast<DWORD>(data.size() * sizeof(char16_t)));
}

// One entry of the model key: opens the key, writes a value or creates a
// subkey, closes it; false when either failed.
bool WriteEntry(const std::u16string& keyPath, std::u16string_view value, std::u16string_view data,
                bool subkey = false) {
    HKEY key = nullptr;
    // The key is only opened here, never created: WriteModelRegInfo makes it first, and without it
    // every entry fails.
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, keyPath.c_str(), 0, KEY_READ | KEY_WRITE | KEY_CREATE_SUB_KEY, &key) !=
        ERROR_SUCCESS)
        return false;
    LONG rc = ERROR_SUCCESS;
    if (subkey) {
        HKEY child = nullptr;
        // An existing subkey is opened instead and still counts as success; it is closed at once,
        // since only its presence matters.
        rc = RegCreateKeyExW(key, std::u16string(value).c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_READ,
                             nullptr, &child, nullptr);
        if (rc == ERROR_SUCCESS)
            RegCloseKey(child);
    } else {
        rc = SetText(key, value, data);
    }
    RegCloseKey(key);
    return rc == ERROR_SUCCESS;
}

std::u16string ProgramFilesFolderOfProcess() {
    WCHAR folder[MAX_PATH] = {};
    DWORD n = GetEnvironmentVariableW(u"ProgramFiles", folder, MAX_PATH);
    // The call returns the length without terminator when the value fits, the size it would need
    // when it does not, and zero when unset; only a value that fit is kept.
    return n && n < MAX_PATH ? std::u16string(folder, n) : std::u16string();
}

} // namespace

// Returns 0 when every write succeeded and 3 otherwise; the writes run in a fixed order and stop
// at the first failure, leaving the later values unwritten.
int WriteModelRegInfo(std::u16string_view driverName, std::u16string_view languageName, std::u16string_view suffix,
                      std::u16string_view address, std::u16string_view timeText) {
    const std::u16string type = CutText(ConfigTextBy(u"/SERTUP_INFO/KEYTYPE/Typename", driverName), 259);
    const std::u16string programFiles = ProgramFilesFolderOfProcess();
    const std::u16string keyPath = u"Software\\" + std::u16string(driverName);
    HKEY key = nullptr;
    // A model key that cannot be made is a failure the caller must see.
    if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, keyPath.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_READ, nullptr,
                        &key, nullptr) != ERROR_SUCCESS)
        return 3;
    // Closed at once: creating it only ensures each WriteEntry below can open it.
    RegCloseKey(key);
    const std::u16string wowPath = u"SOFTWARE\\Wow6432Node\\" + std::u16string(driverName);
    const bool wow = IsNativeX64() == 1;
    // Printer and Scanner each become both a subkey and a same-named value of the model key, the
    // value holding the Program Files folder.
    bool ok = WriteEntry(keyPath, u"Language", languageName) && WriteEntry(keyPath, u"Suffix", suffix) &&
              WriteEntry(keyPath, u"IP", CutText(std::u16string(address), 255)) &&
              WriteEntry(keyPath, u"IP TIME", timeText) && WriteEntry(keyPath, u"Printer", {}, true) &&
              WriteEntry(keyPath, u"Printer", programFiles) && WriteEntry(keyPath, u"Scanner", {}, true) &&
              WriteEntry(keyPath, u"Scanner", programFiles);
    if (ok && wow) {
        // 32-bit readers look in the 32-bit view.
        HKEY wowKey = nullptr;
        // Only Language and Suffix are copied to the Wow6432Node path, which is created or opened
        // directly by name.
        ok = RegCreateKeyExW(HKEY_LOCAL_MACHINE, wowPath.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                             KEY_READ | KEY_WRITE, nullptr, &wowKey, nullptr) == ERROR_SUCCESS;
        if (ok) {
            ok = SetText(wowKey, u"Language", languageName) == ERROR_SUCCESS &&
                 SetText(wowKey, u"Suffix", suffix) == ERROR_SUCCESS;
            RegCloseKey(wowKey);
        }
    }
    // A failed 64-bit step leaves ok false here and so also skips Scantool and Type.
    ok = ok && WriteEntry(keyPath, u"Scantool", {}, true) && WriteEntry(keyPath, u"Scantool", programFiles) &&
         WriteEntry(keyPath, u"Type", type);
    return ok ? 0 : 3;
}

void InstallWorker::WriteModelKeys() {
    const std::u16string address = context_.netInstallList.empty() ? u"" : context_.netInstallList.front().address;
    // Milliseconds since the system started, as signed decimal text: after about 24.8 days (2^31
    // ms) the text turns negative.
    const std::u16string time = platform::Format(u"%d", static_cast<int>(GetTickCount()));
    auto write = [&](const std::u16string& driver) {
        // The result is not checked: one failed model key does not stop the rest.
        WriteModelRegInfo(driver, context_.languageName, context_.suffix, address, time);
    };
    // The chosen model is matched against any attribute of the PriModel elements; an empty text
    // means nothing is written.
    const std::u16string printer = ConfigTextBy(u"/SERTUP_INFO/PriName/PriModel", context_.chosenModel);
    if (!printer.empty())
        write(printer);
    const std::u16string fax = ConfigTextBy(u"/SERTUP_INFO/FaxName/FaxModel", context_.chosenModel);
    if (!fax.empty()) {
        DebugOut(u"***write fax in regedit");
        write(fax);
    }
    for (const ModelEntry& model : context_.models) {
        const std::u16string driver = ConfigTextBy(u"/SERTUP_INFO/PriName/PriModel", model.name);
        if (!driver.empty())
            write(driver);
    }
}

int FindUsbQueueOfModel(std::u16string& queueName, std::u16string_view modelName) {
    DWORD needed = 0, count = 0;
    EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 2, nullptr, 0, &needed, &count);
    // Eight-byte elements keep the records aligned; needed/8+1 elements always cover needed bytes,
    // for example 100 bytes give 13 elements, 104 bytes.
    std::vector<std::uint64_t> buffer(needed / 8 + 1);
    if (!EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 2, reinterpret_cast<LPBYTE>(buffer.data()), needed, &needed,
                       &count))
        return 1;
    const std::u16string driver = ConfigTextBy(u"/SERTUP_INFO/PriName/PriModel", modelName);
    const auto* queues = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data());
    for (DWORD i = 0; i < count; ++i) {
        const std::u16string_view port = queues[i].pPortName ? queues[i].pPortName : u"";
        // A queue matches when its driver equals the configured one and its port contains "USB" as
        // written; the first match wins.
        if (queues[i].pDriverName && driver == queues[i].pDriverName && port.find(u"USB") != std::u16string_view::npos) {
            queueName = CutText(queues[i].pPrinterName, 511);
            DebugOut(u"====要设置的打印机名== " + queueName + u" ====端口名: " + std::u16string(port) + u" ");
            break;
        }
    }
    // Returns 1 in every case, failed enumeration included: a caller sees a match only in
    // queueName, otherwise left as it was.
    return 1;
}

void InstallWorker::SetDefaultInstalledPrinter() {
    std::u16string queue;
    // Without USB the queue is the first network entry's, cut to 127 characters; with neither,
    // queue stays empty.
    if (context_.connectionType == CONN_USB)
        FindUsbQueueOfModel(queue, context_.chosenModel);
    else if (!context_.netInstallList.empty())
        queue = CutText(context_.netInstallList.front().queueName, 127);
    DWORD chars = 0;
    GetDefaultPrinterW(nullptr, &chars);
    std::u16string old(chars, u'\0');
    // The first call only reports the length needed, terminator included; a default counts as read
    // only when that length is non-zero and the second call succeeds.
    const bool hadDefault = chars && GetDefaultPrinterW(old.data(), &chars);
    // The old default is put back only when the new one could not be set and one had been read.
    if (!SetDefaultPrinterW(queue.c_str()) && hadDefault)
        SetDefaultPrinterW(old.c_str());
}

// For example C:\App\t.exe with x gives "C:\App\t.exe" "x"; an empty parameter leaves only the
// quoted program.
std::u16string RunCommand(std::u16string_view program, std::u16string_view parameter) {
    std::u16string command = u"\"" + std::u16string(program) + u"\"";
    if (!parameter.empty())
        command += u" \"" + std::u16string(parameter) + u"\"";
    return command;
}

// Opens the existing Run key without creating it; returns 0 on success and 3 otherwise, with the
// command cut to 1023 characters.
int SetRunValue(std::u16string_view name, std::u16string_view command) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kRunKey, 0, KEY_READ | KEY_WRITE, &key) != ERROR_SUCCESS)
        return 3;
    const LONG rc = SetText(key, name, command.substr(0, 1023));
    RegCloseKey(key);
    return rc == ERROR_SUCCESS ? 0 : 3;
}

void InstallWorker::StartStartupPrograms() {
    const std::u16string drive = SystemDrive();
    ConfigEntryList programs;
    XmlGetElementList(u"/SERTUP_INFO/StartUp/Process", "Param", programs);
    for (const ConfigEntry& entry : programs) {
        // SystemDrive drops the last part of the Windows folder, so C:\Windows and Tools\a.exe
        // give C:\Tools\a.exe.
        const std::u16string program = CutText(JoinPath(drive, entry.text), 259);
        // Started now with the Param attribute as parameters; the Run value, named by that same
        // attribute, starts it at later logons, so entries sharing a Param keep only the later
        // command.
        ShellExecuteW(nullptr, nullptr, program.c_str(), entry.attribute, nullptr, SW_SHOWNORMAL);
        SetRunValue(entry.attribute, RunCommand(program, entry.attribute));
    }
}
