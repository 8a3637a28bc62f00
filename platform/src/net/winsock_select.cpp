// ioctlsocket's non-blocking mode and select over sets of socket handles,
// waiting on the platform clock.
#include <algorithm>
#include <memory>
#include <tuple>
#include <vector>

#include "net/winsock_sockets.h"
#include "net/winsock_transfer.h"
#include "platform/clock.h"

using namespace platform::net;

int ioctlsocket(SOCKET s, long command, ULONG* argument) {
    auto object = FindSocket(s);
    if (!object)
        return SOCKET_ERROR;
    if (command != FIONBIO)
        return FailWith(WSAEINVAL);
    if (!argument)
        return FailWith(WSAEFAULT);
    return SetNonBlocking(*object, *argument != 0);
}

int __WSAFDIsSet(SOCKET s, FD_SET* set) {
    if (!set)
        return 0;
    SOCKET* end = set->fd_array + std::min<UINT>(set->fd_count, 64);
    return std::find(set->fd_array, end, s) != end ? 1 : 0;
}

int select(int, FD_SET* readable, FD_SET* writable, FD_SET* failed, const TIMEVAL* timeout) {
    struct Asked {
        SOCKET handle;
        std::shared_ptr<SocketObject> object; // kept alive over the wait
        PollEntry entry;
        bool inRead = false, inWrite = false, inFailed = false;
    };
    std::vector<Asked> asked;
    auto add = [&](FD_SET* set, bool Asked::*in) {
        if (!set)
            return true;
        if (set->fd_count > 64) {
            FailWith(WSAEINVAL);
            return false;
        }
        for (UINT i = 0; i < set->fd_count; ++i) {
            SOCKET s = set->fd_array[i];
            auto it = std::find_if(asked.begin(), asked.end(), [&](const Asked& a) { return a.handle == s; });
            if (it == asked.end()) {
                auto object = FindSocket(s);
                if (!object)
                    return false; // WSAENOTSOCK set
                asked.push_back({s, object, PollEntry{object->fd}});
                it = asked.end() - 1;
            }
            (*it).*in = true;
        }
        return true;
    };
    if (!add(readable, &Asked::inRead) || !add(writable, &Asked::inWrite) || !add(failed, &Asked::inFailed))
        return SOCKET_ERROR;
    if (asked.empty())
        return FailWith(WSAEINVAL);
    for (Asked& a : asked) {
        a.entry.read = a.inRead;
        a.entry.write = a.inWrite || a.inFailed;
    }
    DWORD timeoutMs = INFINITE;
    if (timeout) {
        if (timeout->tv_sec < 0 || timeout->tv_usec < 0)
            return FailWith(WSAEINVAL);
        timeoutMs = static_cast<DWORD>(std::min<long long>(
            static_cast<long long>(timeout->tv_sec) * 1000 + timeout->tv_usec / 1000, INFINITE - 1));
    }
    platform::WaitClock wait(timeoutMs);
    std::vector<PollEntry> entries;
    for (const Asked& a : asked)
        entries.push_back(a.entry);
    int ready = HostPoll(entries, RealWaitBudgetMs(timeoutMs));
    if (ready < 0)
        return FailWithHost(ready);
    if (ready == 0)
        wait.TimedOut();
    for (FD_SET* set : {readable, writable, failed})
        if (set)
            set->fd_count = 0;
    int count = 0;
    for (std::size_t i = 0; i < asked.size(); ++i) {
        const Asked& a = asked[i];
        const PollEntry& e = entries[i];
        for (auto [set, in, holds] : {std::tuple{readable, a.inRead, e.readable},
                                      std::tuple{writable, a.inWrite, e.writable},
                                      std::tuple{failed, a.inFailed, e.failed}}) {
            if (set && in && holds) {
                set->fd_array[set->fd_count++] = a.handle;
                ++count;
            }
        }
    }
    return count;
}
