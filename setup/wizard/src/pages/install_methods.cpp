#include "setup_wizard/install_methods.h"

MethodGroups DecideMethodGroups(const std::vector<ModelEntry>& models, std::u16string_view modelName,
                                bool hasWirelessAdapter) {
    MethodGroups groups;
    for (const ModelEntry& entry : models) {
        if (modelName != entry.name)
            continue;
        const std::u16string_view type = entry.type;
        if (type == u"1") {
            groups.wired = groups.wireless = false;
            break;
        }
        if (type == u"2") {
            groups.wireless = false;
            break;
        }
        if (type == u"4") {
            groups.wired = false;
            break;
        }
    }
    if (groups.wireless && hasWirelessAdapter)
        groups.method = METHOD_ONE_STEP_WIRELESS;
    return groups;
}
