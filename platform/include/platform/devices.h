// The machine's Plug and Play devices and the setup calls over them.
//
// A device lives where Windows keeps it: its instance key under
// HKLM\SYSTEM\CurrentControlSet\Enum\<instance id> (HardwareID,
// CompatibleIDs, ClassGUID, Class, DeviceDesc, Mfg, ConfigFlags, Driver),
// its interfaces under ...\Control\DeviceClasses\{class}\<interface key>
// with "#\Device Parameters" below them. Whether a device is plugged in
// (present) is kept in the machine database. Driver packages copied into
// the system lie as C:\Windows\INF\oemN.inf with a precompiled oemN.pnf.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/guid.h"
#include "platform/win_errors.h"
#include "platform/win_types.h"

using HDEVINFO = void*;
using DEVINST = DWORD;
using PDEVINST = DEVINST*;
using CONFIGRET = DWORD;
using DI_FUNCTION = UINT;

// Setup errors as Windows numbers them (customer bit and facility set).
#define ERROR_NO_ASSOCIATED_CLASS 0xE0000200u
#define ERROR_WRONG_INF_STYLE 0xE0000100u
#define ERROR_NO_DRIVER_SELECTED 0xE0000203u
#define ERROR_INVALID_REG_PROPERTY 0xE0000209u
#define ERROR_NO_SUCH_DEVINST 0xE000020Bu
#define ERROR_INF_IN_USE_BY_DEVICES 0xE000023Du
#define ERROR_DI_DO_DEFAULT 0xE000020Eu
#define ERROR_DRIVER_PACKAGE_NOT_IN_STORE 0xE0000302u
#ifndef ERROR_INVALID_USER_BUFFER
#define ERROR_INVALID_USER_BUFFER 1784L
#endif
#ifndef ERROR_FILE_TOO_LARGE
#define ERROR_FILE_TOO_LARGE 223L
#endif

#define DIGCF_DEFAULT 0x00000001
#define DIGCF_PRESENT 0x00000002
#define DIGCF_ALLCLASSES 0x00000004
#define DIGCF_PROFILE 0x00000008
#define DIGCF_DEVICEINTERFACE 0x00000010

#define SPDRP_DEVICEDESC 0x00000000
#define SPDRP_HARDWAREID 0x00000001
#define SPDRP_COMPATIBLEIDS 0x00000002
#define SPDRP_SERVICE 0x00000004
#define SPDRP_CLASS 0x00000007
#define SPDRP_CLASSGUID 0x00000008
#define SPDRP_DRIVER 0x00000009
#define SPDRP_CONFIGFLAGS 0x0000000A
#define SPDRP_MFG 0x0000000B
#define SPDRP_FRIENDLYNAME 0x0000000C
#define SPDRP_LOCATION_INFORMATION 0x0000000D
#define SPDRP_ENUMERATOR_NAME 0x00000016

#define CONFIGFLAG_DISABLED 0x00000001
#define CONFIGFLAG_REINSTALL 0x00000020
#define CONFIGFLAG_FAILEDINSTALL 0x00000040

#define DIF_REMOVE 0x00000005

#define INSTALLFLAG_FORCE 0x00000001

#define SPOST_NONE 0
#define SPOST_PATH 1
#define SPOST_URL 2
#define SP_COPY_DELETESOURCE 0x0000001
#define SP_COPY_REPLACEONLY 0x0000002
#define SP_COPY_NEWER 0x0000004
#define SP_COPY_NOOVERWRITE 0x0000008
#define SUOI_FORCEDELETE 0x00000001

#define CR_SUCCESS 0x00000000
#define CR_INVALID_POINTER 0x00000003
#define CR_INVALID_FLAG 0x00000004
#define CR_INVALID_DEVNODE 0x00000005
#define CR_NO_SUCH_DEVNODE 0x0000000D
#define CM_LOCATE_DEVNODE_NORMAL 0x00000000
#define CM_REENUMERATE_NORMAL 0x00000000

struct SP_DEVINFO_DATA {
    DWORD cbSize;
    GUID ClassGuid;
    DWORD DevInst;
    ULONG_PTR Reserved;
};
using PSP_DEVINFO_DATA = SP_DEVINFO_DATA*;

struct SP_DEVICE_INTERFACE_DATA {
    DWORD cbSize;
    GUID InterfaceClassGuid;
    DWORD Flags;
    ULONG_PTR Reserved;
};
using PSP_DEVICE_INTERFACE_DATA = SP_DEVICE_INTERFACE_DATA*;

// cbSize is the size of the fixed part (8 on 64-bit builds); the path follows.
struct SP_DEVICE_INTERFACE_DETAIL_DATA_W {
    DWORD cbSize;
    WCHAR DevicePath[1];
};
using PSP_DEVICE_INTERFACE_DETAIL_DATA_W = SP_DEVICE_INTERFACE_DETAIL_DATA_W*;

#define SPINT_ACTIVE 0x00000001

inline constexpr GUID GUID_DEVINTERFACE_USBPRINT = {0x28d78fad, 0x5a12, 0x11d1, {0xae, 0x5b, 0x00, 0x00, 0xf8, 0x03, 0xa8, 0xc2}};
inline constexpr GUID GUID_DEVCLASS_PRINTER = {0x4d36e979, 0xe325, 0x11ce, {0xbf, 0xc1, 0x08, 0x00, 0x2b, 0xe1, 0x03, 0x18}};
inline constexpr GUID GUID_DEVCLASS_IMAGE = {0x6bdd1fc6, 0x810f, 0x11d0, {0xbe, 0xc7, 0x08, 0x00, 0x2b, 0xe2, 0x09, 0x2f}};
inline constexpr GUID GUID_DEVCLASS_USB = {0x36fc9e60, 0xc465, 0x11cf, {0x80, 0x56, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};

// The device list: a class (ignored with DIGCF_ALLCLASSES; with
// DIGCF_DEVICEINTERFACE an interface class), and an enumerator, which is an
// enumerator name ("USB"), a device instance id, or the first parts of one
// ("USBPRINT\MODEL"); all compare without case.
HDEVINFO SetupDiGetClassDevsW(const GUID* classGuid, LPCWSTR enumerator, HWND parent, DWORD flags);
BOOL SetupDiDestroyDeviceInfoList(HDEVINFO list);
// ERROR_NO_MORE_ITEMS past the end.
BOOL SetupDiEnumDeviceInfo(HDEVINFO list, DWORD index, PSP_DEVINFO_DATA device);
BOOL SetupDiGetDeviceInstanceIdW(HDEVINFO list, PSP_DEVINFO_DATA device, LPWSTR id, DWORD size, LPDWORD required);
BOOL SetupDiEnumDeviceInterfaces(HDEVINFO list, PSP_DEVINFO_DATA device, const GUID* interfaceClass, DWORD index,
                                 PSP_DEVICE_INTERFACE_DATA data);
BOOL SetupDiGetDeviceInterfaceDetailW(HDEVINFO list, PSP_DEVICE_INTERFACE_DATA data,
                                      PSP_DEVICE_INTERFACE_DETAIL_DATA_W detail, DWORD size, LPDWORD required,
                                      PSP_DEVINFO_DATA device);
// ERROR_INVALID_DATA when the device has no such property;
// ERROR_INSUFFICIENT_BUFFER with the size when the buffer is short.
BOOL SetupDiGetDeviceRegistryPropertyW(HDEVINFO list, PSP_DEVINFO_DATA device, DWORD property, LPDWORD type,
                                       LPBYTE buffer, DWORD size, LPDWORD required);
// Only the properties a program may set (config flags, friendly name,
// hardware and compatible ids, location): ERROR_INVALID_REG_PROPERTY for the
// others, ERROR_INVALID_DATA for data of the wrong size or form.
BOOL SetupDiSetDeviceRegistryPropertyW(HDEVINFO list, PSP_DEVINFO_DATA device, DWORD property, const BYTE* buffer,
                                       DWORD size);
// DIF_REMOVE removes the device from the machine.
BOOL SetupDiCallClassInstaller(DI_FUNCTION function, HDEVINFO list, PSP_DEVINFO_DATA device);
BOOL SetupDiRemoveDevice(HDEVINFO list, PSP_DEVINFO_DATA device);

// Looked up by name at run time ("newdev.dll", "setupapi.dll"), so exported
// under their plain names.
extern "C" {
BOOL DiUninstallDevice(HWND parent, HDEVINFO list, PSP_DEVINFO_DATA device, DWORD flags, BOOL* needReboot);
// Installs the INF's driver on every present device with the hardware id:
// ERROR_NO_SUCH_DEVINST when none is plugged in, ERROR_NO_MORE_ITEMS when
// the INF has no model for the id.
BOOL UpdateDriverForPlugAndPlayDevicesW(HWND parent, LPCWSTR hardwareId, LPCWSTR fullInfPath, DWORD flags,
                                        BOOL* rebootRequired);
// Copies an INF into C:\Windows\INF as the next free oemN.inf (with
// oemN.pnf); an INF already there under an oem name is not copied again and
// that name is returned. The destination buffer follows the size protocol
// and is checked before anything is copied.
BOOL SetupCopyOEMInfW(LPCWSTR sourceInf, LPCWSTR mediaLocation, DWORD mediaType, DWORD copyStyle,
                      LPWSTR destinationName, DWORD destinationSize, LPDWORD requiredSize, LPWSTR* destinationFile);
// Removes oemN.inf and its .pnf; ERROR_INF_IN_USE_BY_DEVICES without
// SUOI_FORCEDELETE while a device's driver comes from it.
BOOL SetupUninstallOEMInfW(LPCWSTR infFileName, DWORD flags, PVOID reserved);
}

// The root of the device tree (a null id) or a device by its instance id.
CONFIGRET CM_Locate_DevNodeW(PDEVINST devInst, LPCWSTR deviceId, ULONG flags);
CONFIGRET CM_Reenumerate_DevNode(DEVINST devInst, ULONG flags);

namespace platform {

struct DeviceInterfaceDefinition {
    GUID classGuid{};
    // Values of the interface's "Device Parameters" key.
    std::vector<std::pair<std::u16string, DWORD>> dwordParameters;
    std::vector<std::pair<std::u16string, std::u16string>> stringParameters;
};

struct DeviceDefinition {
    std::u16string instanceId; // "USB\VID_1234&PID_5678\SERIAL"
    std::vector<std::u16string> hardwareIds;
    std::vector<std::u16string> compatibleIds;
    GUID classGuid{};
    std::u16string className;
    std::u16string description;
    std::u16string manufacturer;
    DWORD configFlags = 0;
    std::vector<DeviceInterfaceDefinition> interfaces;
};

// WM_DEVICECHANGE's event when a device comes or goes; every top-level
// window of the machine is told (posted) after PlugDevice and UnplugDevice.
#define DBT_DEVNODES_CHANGED 0x0007

// Adds the device to the tree, present. A Windows error code.
DWORD PlugDevice(const DeviceDefinition& device);
// The device stays in the tree, absent (as after unplugging it).
DWORD UnplugDevice(const std::u16string& instanceId);
// "\\?\USB#VID_1234&PID_5678#SERIAL#{28d78fad-...}"
std::u16string DeviceInterfacePath(const std::u16string& instanceId, const GUID& interfaceClass);
// What a driver package's INF names: the hardware ids of its models and
// the files of its [SourceDisksFiles] sections. A Windows or setup error.
struct InfPackage {
    std::vector<std::u16string> hardwareIds;
    std::vector<std::u16string> sourceFiles;
};
DWORD ReadInfPackage(const std::u16string& infPath, InfPackage& package);
// The printer driver a package installs for the model described as
// `driverName`: the install section's DriverFile, DataFile, ConfigFile,
// HelpFile and LanguageMonitor, and as dependent files every other file its
// CopyFiles names ("@file" or a section listing files).
// ERROR_UNKNOWN_PRINTER_DRIVER when no model has that description.
struct InfPrinterDriver {
    std::u16string driverFile, dataFile, configFile, helpFile, languageMonitor;
    std::vector<std::u16string> dependentFiles;
    // [Version] DriverVer's version "a.b.c.d" as Windows records it: each
    // part in 16 bits, a in the highest; 0 when the INF has none.
    ULONGLONG driverVersion = 0;
    std::u16string provider;
};
DWORD ReadInfPrinterDriver(const std::u16string& infPath, const std::u16string& driverName, InfPrinterDriver& driver);

// How often the device tree was re-enumerated.
DWORD DeviceReenumerations();

} // namespace platform
