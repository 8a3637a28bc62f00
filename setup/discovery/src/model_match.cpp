#include "setup_discovery/model_match.h"

#include <string>

#include "platform/codepages.h"

bool SlpModelMatches(std::string_view deviceModel, std::u16string_view configuredModel) {
    return !deviceModel.empty() && platform::AnsiToWide(deviceModel) == configuredModel;
}

bool SnmpTextNamesModel(std::string_view deviceText, std::u16string_view configuredModel) {
    return platform::AnsiToWide(deviceText).find(configuredModel) != std::u16string::npos;
}
