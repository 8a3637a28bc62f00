// Installing a printer driver from a driver package in the driver store.
#include <filesystem>

#include "platform/devices.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/spooler.h"
#include "platform/text.h"
#include "spooler_internal.h"

namespace platform::spooler {
namespace {

constexpr std::u16string_view kDriverStore = u"C:\\Windows\\System32\\DriverStore\\FileRepository\\";

// Setup errors travel in HRESULTs of the setup facility.
HRESULT FromSetupError(DWORD error) {
    if ((error & 0xE0000000u) == 0xE0000000u)
        return static_cast<HRESULT>(0x800F0000u | (error & 0xFFFFu));
    return HRESULT_FROM_WIN32(error);
}

DWORD InstallFromPackage(LPCWSTR server, LPCWSTR infPath, LPCWSTR driverName, LPCWSTR environment) {
    if (!IsLocalServer(server))
        return ERROR_INVALID_NAME;
    if (!infPath || !driverName || !*driverName)
        return ERROR_INVALID_PARAMETER;
    std::u16string inf;
    DWORD error = ERROR_SUCCESS;
    if (!NormalizeWindowsPath(infPath, inf, error))
        return error;
    // Only a package the driver store holds can be installed from.
    if (inf.size() <= kDriverStore.size() || !EqualsNoCase(std::u16string_view(inf).substr(0, kDriverStore.size()), kDriverStore))
        return ERROR_DRIVER_PACKAGE_NOT_IN_STORE;
    Environment env;
    if (DWORD rc = ResolveEnvironment(environment, env))
        return rc;
    InfPrinterDriver driver;
    if (DWORD rc = ReadInfPrinterDriver(inf, driverName, driver))
        return rc;
    // The package's files go where AddPrinterDriver takes them from.
    const std::u16string package = inf.substr(0, inf.rfind(u'\\') + 1);
    std::vector<std::u16string> files = {driver.driverFile, driver.dataFile, driver.configFile, driver.helpFile};
    files.insert(files.end(), driver.dependentFiles.begin(), driver.dependentFiles.end());
    for (const auto& file : files) {
        if (file.empty())
            continue;
        if (file.find_first_of(u"\\/:") != std::u16string::npos)
            return ERROR_INVALID_PARAMETER;
        // A copy that fails (a full disk) says why and leaves the old file whole.
        if (!CopyFileW((package + file).c_str(), (DriverDirectory(env) + u"\\" + file).c_str(), FALSE))
            return GetLastError();
    }
    std::u16string name = driverName, envName = env.name, dependent, raw = u"RAW";
    for (const auto& file : driver.dependentFiles)
        dependent += file + u'\0';
    dependent += u'\0';
    DRIVER_INFO_3W info{};
    info.cVersion = 3;
    info.pName = name.data();
    info.pEnvironment = envName.data();
    info.pDriverPath = driver.driverFile.data();
    info.pDataFile = driver.dataFile.data();
    info.pConfigFile = driver.configFile.data();
    info.pHelpFile = driver.helpFile.empty() ? nullptr : driver.helpFile.data();
    info.pDependentFiles = dependent.data();
    info.pMonitorName = driver.languageMonitor.empty() ? nullptr : driver.languageMonitor.data();
    info.pDefaultDataType = raw.data();
    if (!AddPrinterDriverW(nullptr, 3, reinterpret_cast<LPBYTE>(&info)))
        return GetLastError();
    // What the package says of itself, as Windows keeps it with the driver:
    // its version (DriverVer) and provider.
    return Change([&]() -> DWORD {
        RegKey key;
        LONG rc = ERROR_SUCCESS;
        if (!RegKey::Open(DriverKey(env, name), key, &rc))
            return static_cast<DWORD>(rc);
        return static_cast<DWORD>(
            key.Set(RegValueList().Qword(u"DriverVersion", driver.driverVersion).String(u"Provider", driver.provider)));
    });
}

} // namespace
} // namespace platform::spooler

extern "C" HRESULT InstallPrinterDriverFromPackageW(LPCWSTR pszServer, LPCWSTR pszInfPath, LPCWSTR pszDriverName,
                                                    LPCWSTR pszEnvironment, DWORD) {
    DWORD rc = platform::spooler::Guard(
        [&] { return platform::spooler::InstallFromPackage(pszServer, pszInfPath, pszDriverName, pszEnvironment); });
    return rc == ERROR_SUCCESS ? S_OK : platform::spooler::FromSetupError(rc);
}
