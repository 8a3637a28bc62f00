// Ends its process from a worker thread with ExitProcess(1) while the main
// thread keeps working. The worker first writes HKLM\SOFTWARE\Ending
// "worker" = 1 inside a machine write batch it leaves open, and prints a
// line to standard output without flushing it. Neither a static destructor
// nor an atexit handler may run: each would end the process with its own
// code (99, 98) and say so on standard error.
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "platform/machine_batch.h"
#include "platform/processes.h"
#include "platform/registry.h"

namespace {

struct TornDown {
    ~TornDown() {
        std::fputs("static destructor ran\n", stderr);
        std::_Exit(99);
    }
};
TornDown g_tornDown;

std::atomic<long> g_work{0};

void Work() {
    platform::MachineWriteBatch batch;
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Ending", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                        nullptr) != ERROR_SUCCESS)
        std::_Exit(3);
    const BYTE one[4] = {1, 0, 0, 0};
    if (RegSetValueExW(key, u"worker", 0, REG_DWORD, one, sizeof one) != ERROR_SUCCESS)
        std::_Exit(4);
    RegCloseKey(key);
    std::printf("worker ends the process\n");
    // Let the main thread get going first.
    while (g_work.load() < 1000)
        std::this_thread::yield();
    ExitProcess(1);
}

} // namespace

int main() {
    std::atexit([] {
        std::fputs("atexit handler ran\n", stderr);
        std::_Exit(98);
    });
    std::thread worker(Work);
    worker.detach();
    for (;;) {
        ++g_work;
        std::this_thread::yield();
    }
}
