// The model keys the package's plug-ins and programs read, the default
// printer and the programs that start with Windows.
#include <vector>

#include "system/file_checks.h"
#include "system/install_support.h"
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

constexpr char16_t kRunKey[] = u"Software\\Microsoft\\Windows\\CurrentVersion\\Run";

// REG_SZ data: two bytes a character, no terminating zero.
LONG SetText(HKEY key, std::u16string_view name, std::u16string_view data) {
    const std::u16string value(name);
    return RegSetValueExW(key, value.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(data.data()),
                          static_cast<DWORD>(data.size() * sizeof(char16_t)));
}

// One entry of the model key, through the key opened for all of them:
// creates a subkey or writes a value; false when that failed.
bool WriteEntry(HKEY key, std::u16string_view value, std::u16string_view data, bool subkey = false) {
    if (!subkey)
        return SetText(key, value, data) == ERROR_SUCCESS;
    HKEY child = nullptr;
    if (RegCreateKeyExW(key, std::u16string(value).c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_READ, nullptr,
                        &child, nullptr) != ERROR_SUCCESS)
        return false;
    RegCloseKey(child);
    return true;
}

std::u16string ProgramFilesFolderOfProcess() {
    WCHAR folder[MAX_PATH] = {};
    DWORD n = GetEnvironmentVariableW(u"ProgramFiles", folder, MAX_PATH);
    return n && n < MAX_PATH ? std::u16string(folder, n) : std::u16string();
}

// What every model key of one install shares: the processor's view pair and
// the Program Files folder, looked up once for all of them.
struct ModelKeyMachine {
    bool wow = false;
    std::u16string programFiles;
    static ModelKeyMachine Current() { return {IsNativeX64() == 1, ProgramFilesFolderOfProcess()}; }
};

int WriteModelKey(std::u16string_view driverName, std::u16string_view languageName, std::u16string_view suffix,
                  std::u16string_view address, std::u16string_view timeText, const ModelKeyMachine& machine) {
    const std::u16string type = CutText(ConfigTextBy(u"/SERTUP_INFO/KEYTYPE/Typename", driverName), 259);
    const std::u16string& programFiles = machine.programFiles;
    const std::u16string keyPath = u"Software\\" + std::u16string(driverName);
    HKEY key = nullptr;
    // A model key that cannot be made is a failure the caller must see. The
    // key is made with the rights its entries need and kept for all of them
    // (a key's rights come from the handle it was opened through, so making
    // it with more rights fails exactly when making it to read would); an
    // entry that fails ends the writing there, as it would had the key been
    // opened for each.
    if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, keyPath.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_READ | KEY_WRITE | KEY_CREATE_SUB_KEY, nullptr, &key, nullptr) != ERROR_SUCCESS)
        return 3;
    const std::u16string wowPath = u"SOFTWARE\\Wow6432Node\\" + std::u16string(driverName);
    bool ok = WriteEntry(key, u"Language", languageName) && WriteEntry(key, u"Suffix", suffix) &&
              WriteEntry(key, u"IP", CutText(std::u16string(address), 255)) && WriteEntry(key, u"IP TIME", timeText) &&
              WriteEntry(key, u"Printer", {}, true) && WriteEntry(key, u"Printer", programFiles) &&
              WriteEntry(key, u"Scanner", {}, true) && WriteEntry(key, u"Scanner", programFiles);
    if (ok && machine.wow) {
        // 32-bit readers look in the 32-bit view.
        HKEY wowKey = nullptr;
        ok = RegCreateKeyExW(HKEY_LOCAL_MACHINE, wowPath.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                             KEY_READ | KEY_WRITE, nullptr, &wowKey, nullptr) == ERROR_SUCCESS;
        if (ok) {
            ok = SetText(wowKey, u"Language", languageName) == ERROR_SUCCESS &&
                 SetText(wowKey, u"Suffix", suffix) == ERROR_SUCCESS;
            RegCloseKey(wowKey);
        }
    }
    ok = ok && WriteEntry(key, u"Scantool", {}, true) && WriteEntry(key, u"Scantool", programFiles) &&
         WriteEntry(key, u"Type", type);
    RegCloseKey(key);
    return ok ? 0 : 3;
}

} // namespace

int WriteModelRegInfo(std::u16string_view driverName, std::u16string_view languageName, std::u16string_view suffix,
                      std::u16string_view address, std::u16string_view timeText) {
    return WriteModelKey(driverName, languageName, suffix, address, timeText, ModelKeyMachine::Current());
}

void InstallWorker::WriteModelKeys() {
    const std::u16string address = context_.netInstallList.empty() ? u"" : context_.netInstallList.front().address;
    const std::u16string time = platform::Format(u"%d", static_cast<int>(GetTickCount()));
    const ModelKeyMachine machine = ModelKeyMachine::Current();
    auto write = [&](const std::u16string& driver) {
        WriteModelKey(driver, context_.languageName, context_.suffix, address, time, machine);
    };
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
    std::vector<std::uint64_t> buffer(needed / 8 + 1);
    if (!EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 2, reinterpret_cast<LPBYTE>(buffer.data()), needed, &needed,
                       &count))
        return 1;
    const std::u16string driver = ConfigTextBy(u"/SERTUP_INFO/PriName/PriModel", modelName);
    const auto* queues = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data());
    for (DWORD i = 0; i < count; ++i) {
        const std::u16string_view port = queues[i].pPortName ? queues[i].pPortName : u"";
        if (queues[i].pDriverName && driver == queues[i].pDriverName && port.find(u"USB") != std::u16string_view::npos) {
            queueName = CutText(queues[i].pPrinterName, 511);
            DebugOut(u"====要设置的打印机名== " + queueName + u" ====端口名: " + std::u16string(port) + u" ");
            break;
        }
    }
    return 1;
}

void InstallWorker::SetDefaultInstalledPrinter() {
    std::u16string queue;
    if (context_.connectionType == CONN_USB)
        FindUsbQueueOfModel(queue, context_.chosenModel);
    else if (!context_.netInstallList.empty())
        queue = CutText(context_.netInstallList.front().queueName, 127);
    DWORD chars = 0;
    GetDefaultPrinterW(nullptr, &chars);
    std::u16string old(chars, u'\0');
    const bool hadDefault = chars && GetDefaultPrinterW(old.data(), &chars);
    if (!SetDefaultPrinterW(queue.c_str()) && hadDefault)
        SetDefaultPrinterW(old.c_str());
}

std::u16string RunCommand(std::u16string_view program, std::u16string_view parameter) {
    std::u16string command = u"\"" + std::u16string(program) + u"\"";
    if (!parameter.empty())
        command += u" \"" + std::u16string(parameter) + u"\"";
    return command;
}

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
        const std::u16string program = CutText(JoinPath(drive, entry.text), 259);
        // A program the install did not place would only fail at every
        // start of Windows.
        if (!PathExists(program)) {
            DebugOut(u"no start-up program " + program);
            continue;
        }
        ShellExecuteW(nullptr, nullptr, program.c_str(), entry.attribute, nullptr, SW_SHOWNORMAL);
        SetRunValue(entry.attribute, RunCommand(program, entry.attribute));
    }
}
