// The engine's process-wide state: one configuration document per run, the
// texts read right after it, the build and the language library.
#pragma once

#include <pugixml.hpp>

#include "platform/win_types.h"
#include "setup_engine/build_variant.h"
#include "setup_engine/setup_config.h"

struct SetupEngineState {
    pugi::xml_document document;
    WCHAR headingText[kConfigTextChars] = {};
    WCHAR multiFuncType[kMultiFuncTypeChars] = {};
    SetupBuild build = SetupBuild::SetupX64;
    HMODULE langModule = nullptr;
};

SetupEngineState& EngineState();
