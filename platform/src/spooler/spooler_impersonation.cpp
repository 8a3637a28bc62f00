// The spooler's own security context. The machine has one user, so the
// calls change nothing; they are recorded so tests can check they pair.
#include <mutex>
#include <set>

#include "platform/spooler.h"
#include "platform/spooler_testing.h"

namespace platform::spooler_testing {

namespace {
std::mutex mutex;
std::vector<ImpersonationCall> calls;
std::set<HANDLE> outstanding;
ULONG_PTR nextToken = 0x7a00;
} // namespace

std::vector<ImpersonationCall> ImpersonationLog() {
    std::lock_guard lock(mutex);
    return calls;
}

void ClearImpersonationLog() {
    std::lock_guard lock(mutex);
    calls.clear();
    outstanding.clear();
}

bool ImpersonationPaired() {
    std::lock_guard lock(mutex);
    std::set<HANDLE> open;
    for (const auto& call : calls) {
        if (call.revert) {
            open.insert(call.token);
        } else if (!open.erase(call.token)) {
            return false;
        }
    }
    return open.empty();
}

} // namespace platform::spooler_testing

namespace platform {

using namespace spooler_testing;

HANDLE RevertToPrinterSelf() {
    std::lock_guard lock(mutex);
    nextToken += 4;
    HANDLE token = reinterpret_cast<HANDLE>(nextToken);
    outstanding.insert(token);
    calls.push_back({true, token});
    return token;
}

BOOL ImpersonatePrinterClient(HANDLE hToken) {
    std::lock_guard lock(mutex);
    calls.push_back({false, hToken});
    if (!outstanding.erase(hToken)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}

} // namespace platform
