#include "setup_engine/build_variant.h"

#include "engine_state.h"
#include "text_replace.h"

void SetSetupBuild(SetupBuild build) { EngineState().build = build; }

SetupBuild CurrentSetupBuild() { return EngineState().build; }

std::u16string_view SystembitValue() { return CurrentSetupBuild() == SetupBuild::Setup ? u"x32" : u"x64"; }

std::u16string_view ProcessorSegment() { return CurrentSetupBuild() == SetupBuild::Setup ? u"/x32" : u"/x64"; }

void ReplaceSystembit(std::u16string& text) { ReplaceAll(text, u"%Systembit%", SystembitValue()); }
