// Started by pipe tests with a pipe as its standard handles. Without
// arguments it copies its standard input to its standard output and writes
// "done" to its standard error. With "--hold" it leaves a child of its own
// holding its standard output (the child's host id is written there first)
// and ends at once; the child sleeps until it is killed.
#include <csignal>
#include <cstdio>
#include <string>
#include <unistd.h>

#include "platform/files.h"
#include "platform/processes.h"

int main() {
    int argc = 0;
    LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    bool hold = argc > 1 && std::u16string(argv[1]) == u"--hold";
    LocalFree(argv);
    if (hold) {
        pid_t child = ::fork();
        if (child == 0) {
            ::alarm(60); // never outlives a failed test for long
            for (;;)
                ::pause();
        }
        std::string text = "held " + std::to_string(child) + "\n";
        DWORD written = 0;
        WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
        return 0;
    }
    char buffer[256];
    DWORD got = 0, written = 0;
    while (ReadFile(GetStdHandle(STD_INPUT_HANDLE), buffer, sizeof buffer, &got, nullptr) && got)
        WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), buffer, got, &written, nullptr);
    WriteFile(GetStdHandle(STD_ERROR_HANDLE), "done", 4, &written, nullptr);
    return 0;
}
