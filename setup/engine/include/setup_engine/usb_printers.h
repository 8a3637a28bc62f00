// USB printers of the package's models and the devices' reinstall flag.
#pragma once

#include <string_view>
#include <vector>

#include "platform/win_types.h"
#include "setup_engine/install_context.h"

// Appends the present USB printers of the package's models (of the first
// six USB printing devices) with their model and "USB%03d" port.
void EnumUsbPrinters(std::vector<UsbPrinter>& printers);
// True when a USB/USB_Info prefix begins the instance id (letter case
// aside); the last matching entry's model then fills `modelName`
// (kModelNameChars). Entries with an empty prefix match nothing.
bool MatchUsbModel(std::u16string_view instanceId, WCHAR* modelName);
// Marks every device of the enumerator for reinstalling its driver when it
// is next detected; true when all were marked or there is none.
bool SetDeviceReinstallFlag(std::u16string_view enumerator);
