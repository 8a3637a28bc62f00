// zeruv-batch: the machine's batch interpreter, which the shell starts for a
// ".bat" or ".cmd" file as "cmd.exe /c "<file>"" (see platform/batch_file.h).
#include <cstdio>
#include <string>

#include "platform/batch_file.h"
#include "platform/processes.h"
#include "platform/text.h"
#include "program_help.h"

namespace {

constexpr char kUsage[] =
    "usage: zeruv-batch /c FILE\n"
    "The machine's command interpreter (cmd.exe): runs the batch file FILE, a\n"
    "Windows path in the machine ZERUV_MACHINE names, as the shell starts it for a\n"
    "\".bat\" or \".cmd\" file; its exit code is the batch's.\n"
    "  --help  print this and do nothing else\n";

} // namespace

int main(int argc, char** argv) {
    if (AnsweredHelp(argc, argv, kUsage))
        return 0;
    int count = 0;
    LPWSTR* words = CommandLineToArgvW(GetCommandLineW(), &count);
    std::u16string batch;
    for (int i = 1; words && i + 1 < count; ++i)
        if (platform::EqualsNoCase(words[i], u"/c")) {
            batch = words[i + 1];
            break;
        }
    LocalFree(reinterpret_cast<HLOCAL>(words));
    if (batch.empty()) {
        std::fputs(kUsage, stderr);
        return 1;
    }
    return static_cast<int>(platform::RunBatchFile(batch));
}
