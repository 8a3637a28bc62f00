// Flipsheet.exe: the manual duplex guide. Its argument text is the printer
// driver's name.
#include "flipsheet/flipsheet_app.h"
#include "flipsheet/flipsheet_state.h"
#include "platform/libraries.h"
#include "platform/processes.h"

int main() {
    ResetFlipsheetState(ArgumentText(GetCommandLineW()));
    RunFlipsheet(GetModuleHandleW(nullptr), Flipsheet().commandLine);
    ResetFlipsheetState({});
    return 0;
}
