// Opens the file named by its first argument for reading and writing with
// the share mode given as its second (a number), reports on the descriptor
// given as its third ("1" opened, "0" not), then holds the handle until it is
// killed. It gives up by itself after a minute so that no test leaves it behind.
#include <string>
#include <unistd.h>

#include "platform/files.h"
#include "platform/text.h"

int main(int argc, char** argv) {
    if (argc != 4)
        return 2;
    ::alarm(60);
    std::u16string name = platform::ToUtf16(argv[1]);
    DWORD share = static_cast<DWORD>(std::stoul(argv[2]));
    int report = std::stoi(argv[3]);
    HANDLE file = CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, share, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    char opened = file == INVALID_HANDLE_VALUE ? '0' : '1';
    if (::write(report, &opened, 1) != 1)
        return 1;
    ::close(report);
    for (;;)
        ::pause();
}
