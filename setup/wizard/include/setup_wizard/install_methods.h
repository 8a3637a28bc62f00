// Which install methods the main page offers for a model, and which one it
// preselects.
#pragma once

#include <string_view>
#include <vector>

#include "setup_engine/system_checks.h"

// The install methods, as the main page's radio group counts them.
enum InstallMethod : int {
    METHOD_USB = 0,
    METHOD_ONE_STEP_WIRELESS = 1,
    METHOD_WIRED = 2,
    METHOD_WIRELESS = 3,
};

struct MethodGroups {
    bool usb = true;
    bool wired = true;
    bool wireless = true; // the wireless and the one-step wireless groups
    int method = METHOD_USB;
};

// The first entry of exactly that model name whose type is "1", "2" or "4"
// decides; without one every group shows. One-step wireless is preselected
// when the wireless groups show and the computer has a wireless adapter.
MethodGroups DecideMethodGroups(const std::vector<ModelEntry>& models, std::u16string_view modelName,
                                bool hasWirelessAdapter);
