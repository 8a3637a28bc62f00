// Writes <count> values named "<tag>-<n>" into HKLM\SOFTWARE\Race once its
// standard input closes (so that several writers start together), creating
// the shared key again on every round. Exit code 0 when every write succeeded.
// With "hold" it then says so on its standard output and waits, its
// connection open, until it is killed.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "platform/registry.h"
#include "platform/text.h"
#include "platform/win_errors.h"

int main(int argc, char** argv) {
    const bool hold = argc == 4 && std::string(argv[3]) == "hold";
    if (argc != 3 && !hold)
        return 2;
    std::string tag = argv[1];
    int count = std::atoi(argv[2]);
    char buffer[64];
    while (::read(0, buffer, sizeof buffer) > 0) {
    }
    for (int i = 0; i < count; ++i) {
        HKEY key = nullptr;
        LONG rc = RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Race", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                                  nullptr);
        if (rc == ERROR_SUCCESS) {
            std::u16string name = platform::ToUtf16(tag + "-" + std::to_string(i));
            DWORD value = static_cast<DWORD>(i);
            BYTE data[4] = {static_cast<BYTE>(value), static_cast<BYTE>(value >> 8), 0, 0};
            rc = RegSetValueExW(key, name.c_str(), 0, REG_DWORD, data, sizeof data);
            RegCloseKey(key);
        }
        if (rc != ERROR_SUCCESS) {
            std::fprintf(stderr, "write %d failed: %d\n", i, static_cast<int>(rc));
            return 1;
        }
    }
    if (hold) {
        if (::write(1, "w", 1) != 1)
            return 1;
        for (;;)
            ::pause();
    }
    return 0;
}
