// Started by the job tests, as a run of its own or as a program of the
// machine: starts each program named (a Windows path, or a whole command
// line when it starts with a quote) through the machine,
// from a thread that ends before anything else happens with --thread, says
// "started" on its output, then ends with --end or else runs until it is
// killed.
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/handles.h"
#include "platform/processes.h"
#include "platform/text.h"

int main(int argc, char** argv) {
    bool thread = false, end = false;
    std::vector<std::u16string> programs;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--thread") == 0)
            thread = true;
        else if (std::strcmp(argv[i], "--end") == 0)
            end = true;
        else
            programs.push_back(platform::ToUtf16(argv[i]));
    }
    bool started = true;
    const auto startAll = [&] {
        for (const std::u16string& program : programs) {
            std::u16string line = program.starts_with(u'"') ? program : u"\"" + program + u"\"";
            STARTUPINFOW startup{};
            startup.cb = sizeof startup;
            PROCESS_INFORMATION process{};
            if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
                started = false;
                continue;
            }
            CloseHandle(process.hThread);
            CloseHandle(process.hProcess);
        }
    };
    if (thread)
        std::thread(startAll).join();
    else
        startAll();
    std::puts(started ? "started" : "not started");
    std::fflush(stdout);
    if (end || !started)
        return started ? 0 : 1;
    for (;;)
        ::pause();
}
