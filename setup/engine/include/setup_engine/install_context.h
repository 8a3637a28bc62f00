// What the wizard hands the install worker: the user's choices and what it
// found. The worker reads every field and writes only the chosen USB port.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "platform/win_types.h"
#include "setup_engine/system_checks.h"

constexpr std::size_t kModelNameChars = 260;
constexpr std::size_t kPortNameChars = 256;
constexpr std::size_t kNetTextChars = 256;

// Connection types of an installation.
constexpr DWORD CONN_USB = 1;
constexpr DWORD CONN_NET = 2;

// A USB printer of one of the package's models, as the USB enumeration finds it.
struct UsbPrinter {
    WCHAR modelName[kModelNameChars]; // a model name of the configuration
    WCHAR portName[kPortNameChars];   // "USB001"
    WCHAR deviceText[kPortNameChars]; // never filled
};
constexpr std::size_t kMaxUsbPrinters = 6;

// One network printer to install.
struct NetInstallEntry {
    WCHAR queueName[kNetTextChars];
    WCHAR address[kNetTextChars]; // IPv4 or IPv6 text, or a host name
    WCHAR portName[kNetTextChars]; // "PNET001" for the standard monitor's platform, else empty
};

struct InstallContext {
    WCHAR languageName[256] = {};
    WCHAR suffix[256] = {};
    WCHAR programFilesFolder[260] = {};
    WCHAR chosenModel[kModelNameChars] = {};   // at most 199 characters are taken
    WCHAR chosenUsbPort[kModelNameChars] = {}; // the queue step may replace it
    DWORD connectionType = CONN_USB;
    DWORD modelConnected = 0; // a USB printer of the chosen model was present
    std::vector<ModelEntry> models;
    std::vector<NetInstallEntry> netInstallList;
};

// Sets the fixed text fields, cut to fit.
void SetChosenModel(InstallContext& context, std::u16string_view model);
void SetChosenUsbPort(InstallContext& context, std::u16string_view port);
NetInstallEntry MakeNetInstallEntry(std::u16string_view queueName, std::u16string_view address,
                                    std::u16string_view portName);
