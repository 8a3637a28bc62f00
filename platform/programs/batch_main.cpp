// zeruv-batch: the machine's batch interpreter, which the shell starts for a
// ".bat" or ".cmd" file as "cmd.exe /c "<file>"" (see platform/batch_file.h).
#include <string>

#include "platform/batch_file.h"
#include "platform/processes.h"
#include "platform/text.h"

int main() {
    int argc = 0;
    LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    std::u16string batch;
    for (int i = 1; argv && i + 1 < argc; ++i)
        if (platform::EqualsNoCase(argv[i], u"/c")) {
            batch = argv[i + 1];
            break;
        }
    LocalFree(reinterpret_cast<HLOCAL>(argv));
    return batch.empty() ? 1 : static_cast<int>(platform::RunBatchFile(batch));
}
