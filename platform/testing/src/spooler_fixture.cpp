#include "platform_testing/spooler_fixture.h"

#include "platform/paths.h"
#include "platform/registry.h"
#include "platform/spooler.h"
#include "platform/text.h"
#include "platform_testing/programs.h"

namespace platform_testing {

namespace {

std::u16string NameOf(const DriverFile& file) {
    return file.name.empty() ? platform::ToUtf16(file.source.filename().string()) : file.name;
}

DWORD CopyIntoMachine(const DriverFile& file, const std::u16string& folder) {
    std::error_code ec;
    auto target = platform::HostPath(folder + u"\\" + NameOf(file));
    if (target.empty())
        return ERROR_INVALID_NAME;
    std::filesystem::create_directories(target.parent_path(), ec);
    // A library a running program has loaded keeps its file.
    CopyOver(file.source, target, ec);
    return ec ? static_cast<DWORD>(ERROR_FILE_NOT_FOUND) : static_cast<DWORD>(ERROR_SUCCESS);
}

} // namespace

bool InstallSpoolerLibrary(const std::filesystem::path& binDir) {
    auto source = binDir / "spoolss.dll";
    std::error_code ec;
    if (!std::filesystem::exists(source, ec))
        return false;
    return CopyIntoMachine({source, u"spoolss.dll"}, u"C:\\Windows\\System32") == ERROR_SUCCESS;
}

DWORD InstallDriverAndQueue(const DriverAndQueue& request, const std::filesystem::path& binDir) {
    InstallSpoolerLibrary(binDir);
    WCHAR folder[MAX_PATH];
    DWORD needed = 0;
    if (!GetPrinterDriverDirectoryW(nullptr, request.environment.c_str(), 1, reinterpret_cast<LPBYTE>(folder),
                                    sizeof folder, &needed))
        return GetLastError();
    std::vector<DriverFile> files{request.driver, request.data, request.config};
    files.insert(files.end(), request.dependent.begin(), request.dependent.end());
    for (const auto& file : files)
        if (DWORD rc = CopyIntoMachine(file, folder); rc != ERROR_SUCCESS)
            return rc;
    std::vector<std::u16string> dependent;
    for (const auto& file : request.dependent)
        dependent.push_back(NameOf(file));
    if (!AddLevel3Driver(request.driverName, request.environment, NameOf(request.driver),
                         NameOf(request.data), NameOf(request.config), dependent))
        return GetLastError();
    return AddQueue(request.queueName.empty() ? request.driverName : request.queueName, request.driverName,
                    request.port, request.printProcessor);
}

DWORD AddQueue(const std::u16string& queueName, const std::u16string& driverName, const std::u16string& portName,
               const std::u16string& printProcessor) {
    std::u16string queue = queueName, name = driverName, port = portName, processor = printProcessor, raw = u"RAW";
    PRINTER_INFO_2W printer{};
    printer.pPrinterName = queue.data();
    printer.pPortName = port.data();
    printer.pDriverName = name.data();
    printer.pPrintProcessor = processor.data();
    printer.pDatatype = raw.data();
    HANDLE handle = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&printer));
    if (!handle)
        return GetLastError();
    ClosePrinter(handle);
    return ERROR_SUCCESS;
}

BOOL AddLevel3Driver(const std::u16string& name, const std::u16string& environment,
                     const std::u16string& driverFile, const std::u16string& dataFile,
                     const std::u16string& configFile, const std::vector<std::u16string>& dependent) {
    // The API takes writable strings; the dependent files are one double-NUL-ended list.
    std::u16string n = name, env = environment, driver = driverFile, data = dataFile, config = configFile,
                   deps, raw = u"RAW";
    for (const auto& d : dependent) {
        deps += d;
        deps += u'\0';
    }
    deps += u'\0';
    DRIVER_INFO_3W info{};
    info.cVersion = 3;
    info.pName = n.data();
    info.pEnvironment = env.data();
    info.pDriverPath = driver.data();
    info.pDataFile = data.data();
    info.pConfigFile = config.data();
    info.pDependentFiles = deps.data();
    info.pDefaultDataType = raw.data();
    return AddPrinterDriverW(nullptr, 3, reinterpret_cast<LPBYTE>(&info));
}

DWORD AddUsbPrinterPort(const std::u16string& portName, const std::u16string& description) {
    // Where the USB port monitor finds its ports: the device interface's parameters.
    std::u16string key = u"SYSTEM\\CurrentControlSet\\Control\\DeviceClasses\\"
                         u"{28d78fad-5a12-11d1-ae5b-0000f803a8c2}\\##?#USB#VID_0000&PID_0000#" +
                         portName + u"#{28d78fad-5a12-11d1-ae5b-0000f803a8c2}\\#\\Device Parameters";
    HKEY h = nullptr;
    LONG rc =
        RegCreateKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &h, nullptr);
    if (rc != ERROR_SUCCESS)
        return static_cast<DWORD>(rc);
    auto setText = [&](const char16_t* name, const std::u16string& value) {
        return RegSetValueExW(h, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                              static_cast<DWORD>((value.size() + 1) * 2));
    };
    rc = setText(u"Port Name", portName);
    if (rc == ERROR_SUCCESS)
        rc = setText(u"Port Description", description);
    RegCloseKey(h);
    return static_cast<DWORD>(rc);
}

} // namespace platform_testing
