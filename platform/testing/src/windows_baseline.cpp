#include "platform_testing/windows_baseline.h"

#include <cstdio>
#include <fstream>

#include "platform/known_folders.h"
#include "platform/machine_settings.h"
#include "platform/protected_files.h"
#include "platform/paths.h"
#include "platform/registry.h"
#include "platform/services.h"
#include "platform/spooler.h"
#include "platform/text.h"
#include "platform_testing/spooler_fixture.h"

namespace platform_testing {
namespace {

using platform::ServiceDefinition;

LONG SetString(HKEY root, const std::u16string& key, const std::u16string& name, const std::u16string& value,
               DWORD type = REG_SZ) {
    HKEY h = nullptr;
    LONG rc = RegCreateKeyExW(root, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &h, nullptr);
    if (rc)
        return rc;
    rc = RegSetValueExW(h, name.c_str(), 0, type, reinterpret_cast<const BYTE*>(value.c_str()),
                        static_cast<DWORD>((value.size() + 1) * 2));
    RegCloseKey(h);
    return rc;
}

bool MakeFolder(const std::u16string& path) {
    std::error_code ec;
    std::filesystem::create_directories(platform::HostPath(path), ec);
    return !ec;
}

DWORD Profiles() {
    const std::u16string list = u"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\ProfileList";
    struct Profile {
        std::u16string sid, path;
    } profiles[] = {
        {u"S-1-5-18", u"%systemroot%\\system32\\config\\systemprofile"},
        {u"S-1-5-19", u"%systemroot%\\ServiceProfiles\\LocalService"},
        {u"S-1-5-20", u"%systemroot%\\ServiceProfiles\\NetworkService"},
        {platform::CurrentUserSid(), platform::UserProfileDir()},
        {u"S-1-5-21-1111111111-2222222222-3333333333-1002", u"C:\\Users\\Other"},
    };
    for (const auto& p : profiles) {
        if (LONG rc = SetString(HKEY_LOCAL_MACHINE, list + u"\\" + p.sid, u"ProfileImagePath", p.path, REG_EXPAND_SZ))
            return static_cast<DWORD>(rc);
        if (p.path.rfind(u"C:\\Users\\", 0) == 0 &&
            !(MakeFolder(p.path + u"\\AppData\\Roaming") && MakeFolder(p.path + u"\\Desktop")))
            return ERROR_PATH_NOT_FOUND;
    }
    return ERROR_SUCCESS;
}

DWORD ShellFolders() {
    const std::u16string machine = u"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
    struct Folder {
        HKEY root;
        const char16_t* name;
        int csidl;
    } folders[] = {
        {HKEY_LOCAL_MACHINE, u"Common Programs", CSIDL_COMMON_PROGRAMS},
        {HKEY_LOCAL_MACHINE, u"Common Start Menu", CSIDL_COMMON_STARTMENU},
        {HKEY_LOCAL_MACHINE, u"Common Desktop", CSIDL_COMMON_DESKTOPDIRECTORY},
        {HKEY_LOCAL_MACHINE, u"Common AppData", CSIDL_COMMON_APPDATA},
        {HKEY_CURRENT_USER, u"Programs", CSIDL_PROGRAMS},
        {HKEY_CURRENT_USER, u"Start Menu", CSIDL_STARTMENU},
        {HKEY_CURRENT_USER, u"Desktop", CSIDL_DESKTOPDIRECTORY},
        {HKEY_CURRENT_USER, u"AppData", CSIDL_APPDATA},
    };
    for (const auto& f : folders) {
        std::u16string path;
        if (!platform::KnownFolderPath(f.csidl, path) || !MakeFolder(path))
            return ERROR_PATH_NOT_FOUND;
        if (LONG rc = SetString(f.root, machine, f.name, path))
            return static_cast<DWORD>(rc);
    }
    return ERROR_SUCCESS;
}

DWORD Services() {
    const ServiceDefinition services[] = {
        {u"RpcSs", u"Remote Procedure Call (RPC)", u"%SystemRoot%\\system32\\svchost.exe -k rpcss",
         SERVICE_WIN32_SHARE_PROCESS, SERVICE_AUTO_START, {}, SERVICE_RUNNING, 500},
        {u"Spooler", u"Print Spooler", u"%SystemRoot%\\System32\\spoolsv.exe", SERVICE_WIN32_OWN_PROCESS,
         SERVICE_AUTO_START, {u"RPCSS", u"http"}, SERVICE_RUNNING, 2000},
        {u"http", u"HTTP Service", u"system32\\drivers\\HTTP.sys", SERVICE_KERNEL_DRIVER, SERVICE_DEMAND_START, {},
         SERVICE_RUNNING, 100},
        {u"stisvc", u"Windows Image Acquisition (WIA)", u"%SystemRoot%\\system32\\svchost.exe -k imgsvc",
         SERVICE_WIN32_SHARE_PROCESS, SERVICE_AUTO_START, {u"RpcSs"}, SERVICE_RUNNING, 1500},
        {u"WiaRpc", u"Still Image Acquisition Events", u"%SystemRoot%\\system32\\svchost.exe -k LocalSystemNetworkRestricted",
         SERVICE_WIN32_SHARE_PROCESS, SERVICE_DEMAND_START, {u"stisvc"}, SERVICE_RUNNING, 1000},
        {u"Fax", u"Fax", u"%systemroot%\\system32\\fxssvc.exe", SERVICE_WIN32_OWN_PROCESS, SERVICE_DEMAND_START,
         {u"Spooler", u"RpcSs"}, SERVICE_STOPPED, 1500},
    };
    for (const auto& s : services)
        if (DWORD rc = platform::InstallService(s))
            return rc;
    return ERROR_SUCCESS;
}

DWORD StartupAndUninstallKeys() {
    const std::u16string cv = u"Software\\Microsoft\\Windows\\CurrentVersion";
    LONG rc = SetString(HKEY_LOCAL_MACHINE, cv + u"\\Run", u"SecurityHealth",
                        u"%windir%\\system32\\SecurityHealthSystray.exe", REG_EXPAND_SZ);
    if (!rc)
        rc = SetString(HKEY_LOCAL_MACHINE, cv + u"\\Uninstall\\{6A3B2C11-0E7D-4F4A-9B52-2C1D3A7E5F01}", u"DisplayName",
                       u"Other Maker Photo Viewer");
    if (!rc)
        rc = SetString(HKEY_CURRENT_USER, cv + u"\\Run", u"OneDrive", u"\"C:\\Users\\User\\OneDrive.exe\" /background");
    return static_cast<DWORD>(rc);
}

} // namespace

DWORD LayBaselineWindows() {
    for (const char16_t* folder : {u"C:\\Windows\\INF", u"C:\\Windows\\System32\\DriverStore\\FileRepository",
                                   u"C:\\Windows\\System32\\drivers\\etc", u"C:\\Windows\\Media",
                                   u"C:\\Program Files", u"C:\\Program Files (x86)"})
        if (!MakeFolder(folder))
            return ERROR_PATH_NOT_FOUND;
    // The device tree's roots and the printer and image device classes.
    for (const char16_t* key : {u"SYSTEM\\CurrentControlSet\\Enum\\ROOT", u"SYSTEM\\CurrentControlSet\\Control\\DeviceClasses",
                                u"SYSTEM\\CurrentControlSet\\Control\\Class\\{4D36E979-E325-11CE-BFC1-08002BE10318}",
                                u"SYSTEM\\CurrentControlSet\\Control\\Class\\{6BDD1FC6-810F-11D0-BEC7-08002BE2092F}"})
        if (LONG rc = SetString(HKEY_LOCAL_MACHINE, key, u"", u""))
            return static_cast<DWORD>(rc);
    if (DWORD rc = Profiles())
        return rc;
    if (DWORD rc = ShellFolders())
        return rc;
    if (DWORD rc = Services())
        return rc;
    if (DWORD rc = StartupAndUninstallKeys())
        return rc;
    // The spooler lays its standard monitors, ports and WinPrint on first use.
    DWORD needed = 0, returned = 0;
    EnumPortsW(nullptr, 1, nullptr, 0, &needed, &returned);
    // What Windows holds of its own, no product may take away.
    return platform::ProtectMachineFolders();
}

std::u16string UsbDeviceId(const UsbPrinter& p) { return u"USB\\" + p.vendorProduct + u"\\" + p.serial; }

std::u16string UsbPrintDeviceId(const UsbPrinter& p) {
    char port[16];
    std::snprintf(port, sizeof port, "USB%03u", static_cast<unsigned>(p.portNumber));
    return u"USBPRINT\\" + p.manufacturer + p.model + u"\\7&2A5C1F8&0&" + platform::ToUtf16(port);
}

DWORD PlugUsbPrinter(const UsbPrinter& p) {
    std::u16string port = UsbPrintDeviceId(p).substr(UsbPrintDeviceId(p).rfind(u'&') + 1);
    platform::DeviceDefinition usb;
    usb.instanceId = UsbDeviceId(p);
    usb.hardwareIds = {u"USB\\" + p.vendorProduct + u"&REV_0100", u"USB\\" + p.vendorProduct};
    usb.compatibleIds = {u"USB\\Class_07&SubClass_01&Prot_02", u"USB\\Class_07"};
    usb.classGuid = GUID_DEVCLASS_USB;
    usb.className = u"USB";
    usb.description = u"USB Printing Support";
    usb.manufacturer = u"(Standard USB Host Controller)";
    platform::DeviceInterfaceDefinition iface;
    iface.classGuid = GUID_DEVINTERFACE_USBPRINT;
    iface.dwordParameters = {{u"Port Number", p.portNumber}};
    iface.stringParameters = {{u"Port Name", port}, {u"Base Name", u"USB"},
                              {u"Port Description", u"Virtual printer port for USB"}};
    usb.interfaces = {iface};
    if (DWORD rc = platform::PlugDevice(usb))
        return rc;
    platform::DeviceDefinition printer;
    printer.instanceId = UsbPrintDeviceId(p);
    printer.hardwareIds = {u"USBPRINT\\" + p.manufacturer + p.model + p.checksum, p.manufacturer + p.model + p.checksum};
    printer.compatibleIds = {u"USBPRINT\\" + p.manufacturer + p.model, u"GenPrintQueue"};
    printer.classGuid = GUID_DEVCLASS_PRINTER;
    printer.className = u"Printer";
    printer.description = p.manufacturer + u" " + p.model;
    printer.manufacturer = p.manufacturer;
    return platform::PlugDevice(printer);
}

ForeignLookAlikes LookAlikesFor(const std::u16string& model) {
    ForeignLookAlikes f;
    f.driverName = u"Other " + model + u" Class Driver";
    f.queueName = f.driverName;
    f.sharedFile = u"UNIRES.DLL";
    f.usbPrinter = {u"VID_04B8&PID_0E1F", u"FOREIGN0001", u"OTHERMAKER", model + u"Clone", 2};
    return f;
}

DWORD LayForeignLookAlikes(const ForeignLookAlikes& f) {
    WCHAR folder[MAX_PATH];
    DWORD needed = 0;
    if (!GetPrinterDriverDirectoryW(nullptr, nullptr, 1, reinterpret_cast<LPBYTE>(folder), sizeof folder, &needed))
        return GetLastError();
    std::u16string dir = folder;
    for (const std::u16string name : {u"OTHERDRV.DLL", u"OTHERUI.DLL", u"OTHER.GPD", f.sharedFile.c_str()}) {
        std::ofstream out(platform::HostPath(dir + u"\\" + name), std::ios::binary);
        out << "foreign driver file";
        if (!out)
            return ERROR_WRITE_FAULT;
    }
    if (!AddLevel3Driver(f.driverName, u"Windows x64", u"OTHERDRV.DLL", u"OTHER.GPD", u"OTHERUI.DLL",
                         {f.sharedFile}))
        return GetLastError();
    if (DWORD rc = PlugUsbPrinter(f.usbPrinter))
        return rc;
    return AddQueue(f.queueName, f.driverName, u"USB002");
}

} // namespace platform_testing
