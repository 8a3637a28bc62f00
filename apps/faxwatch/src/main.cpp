// FaxWatch.exe: the fax monitor, started by the fax plug-in as
//   FaxWatch.exe -"<printer>" -<message id>
#include "faxwatch/faxwatch_app.h"
#include "platform/libraries.h"
#include "platform/processes.h"

int main() {
    RunFaxWatch(GetModuleHandleW(nullptr), GetCommandLineW());
    return 0;
}
