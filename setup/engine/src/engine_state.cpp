#include "engine_state.h"

#include "setup_engine/engine_reset.h"
#include "setup_engine/message_box.h"
#include "setup_engine/setup_system.h"

SetupEngineState& EngineState() {
    static SetupEngineState state;
    return state;
}

void ResetSetupEngine() {
    SetupEngineState& s = EngineState();
    s.document.reset();
    s.headingText[0] = 0;
    s.multiFuncType[0] = 0;
    s.build = SetupBuild::SetupX64;
    s.langModule = nullptr;
    SetSetupSystem(nullptr);
    SetMessagePresenter(nullptr);
}
