// Placed by tests as "Flipsheet.exe": appends its whole command line as one
// line to C:\flipsheet_runs.txt in the machine, then ends.
#include <fstream>
#include <string>

#include "platform/paths.h"
#include "platform/processes.h"
#include "platform/text.h"

int main() {
    std::ofstream out(platform::HostPath(u"C:\\flipsheet_runs.txt"), std::ios::binary | std::ios::app);
    out << platform::ToUtf8(GetCommandLineW()) << "\n";
    return 0;
}
