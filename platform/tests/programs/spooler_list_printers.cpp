// Writes the names of the machine's queues (EnumPrintersW level 2), one a
// line, into the file named by its argument. Exit code 0 on success.
#include <fstream>
#include <vector>

#include "platform/spooler.h"
#include "platform/text.h"

int main(int argc, char** argv) {
    if (argc != 2)
        return 2;
    DWORD needed = 0, count = 0;
    EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 2, nullptr, 0, &needed, &count);
    std::vector<BYTE> buffer(needed);
    if (!EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 2, buffer.data(), needed, &needed, &count))
        return 1;
    std::ofstream out(argv[1]);
    for (DWORD i = 0; i < count; ++i)
        out << platform::ToUtf8(reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data())[i].pPrinterName)
            << "\n";
    return out ? 0 : 1;
}
