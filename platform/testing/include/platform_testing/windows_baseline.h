// A Windows machine as an installer finds it: profiles and their folders,
// shell folders, Run and Uninstall keys, the spooler's standard monitors
// and WinPrint, services; and things of other makers that look like ours,
// for the tests that check an install and uninstall leave them alone.
#pragma once

#include <string>

#include "platform/devices.h"
#include "platform/win_types.h"

namespace platform_testing {

// Lays the baseline into the current machine; a Windows error code.
DWORD LayBaselineWindows();

// A USB printer: its USB device with the printing interface (whose
// "Device Parameters" hold "Port Number" and "Port Name" USB<nnn>) and its
// printer device under USBPRINT.
struct UsbPrinter {
    std::u16string vendorProduct; // "VID_2F7A&PID_7306"
    std::u16string serial;        // "ZR7306A0001"
    std::u16string manufacturer;  // "ZE-RUV"
    std::u16string model;         // "7306MF"
    DWORD portNumber = 1;
    // The printer's IEEE 1284 checksum, which ends its hardware ID
    // ("USBPRINT\<maker><model><checksum>").
    std::u16string checksum = u"A3C1";
};
std::u16string UsbDeviceId(const UsbPrinter& printer);      // "USB\VID_...\serial"
std::u16string UsbPrintDeviceId(const UsbPrinter& printer); // "USBPRINT\<maker><model>\..."
DWORD PlugUsbPrinter(const UsbPrinter& printer);

// Things of another maker whose names contain `model`: a driver and its
// queue ("Other <model> Class Driver"), a USB printer of another vendor on
// USB002, and a driver file both that driver and ours would use.
struct ForeignLookAlikes {
    std::u16string driverName;
    std::u16string queueName;
    std::u16string sharedFile; // bare name in the driver folder
    UsbPrinter usbPrinter;
};
ForeignLookAlikes LookAlikesFor(const std::u16string& model);
DWORD LayForeignLookAlikes(const ForeignLookAlikes& lookAlikes);

} // namespace platform_testing
