#include "setup_discovery/search_settings.h"

#include "setup_engine/setup_config.h"

namespace {

std::u16string TextByModel(std::u16string_view path, std::u16string_view model, std::size_t maxChars) {
    WCHAR text[kConfigTextChars] = {};
    if (!XmlGetTextByAttr(path, model, text))
        return {};
    std::u16string value = text;
    return value.substr(0, std::min(value.size(), maxChars));
}

} // namespace

std::u16string ReadPlatformType(std::u16string_view chosenModel) {
    if (!IsSetupConfigLoaded())
        return {};
    WCHAR netType[kConfigTextChars] = {};
    XmlGetText(u"/SERTUP_INFO/NETPLATFORM/Nettype", netType);
    std::u16string perModel = TextByModel(u"/SERTUP_INFO/NETPLATFORM/NetPrinter", chosenModel, kPlatformTypeChars);
    return perModel.empty() ? std::u16string(netType) : perModel;
}

bool IsSnmpPlatform(std::u16string_view platformType) { return platformType == u"1"; }

std::u16string ReadNetModelText(std::u16string_view chosenModel) {
    return TextByModel(u"/SERTUP_INFO/NETMDL/MDL", chosenModel, kModelTextChars);
}

std::u16string ReadQueueBaseName(std::u16string_view searchKey) {
    return TextByModel(u"/SERTUP_INFO/PriName/PriModel", searchKey, kConfigTextChars - 1);
}
