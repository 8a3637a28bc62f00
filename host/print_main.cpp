// zeruv-print: prints page images or the test page to a queue of the machine
// named by ZERUV_MACHINE.
#include <iostream>

#include "print_command.h"

int main(int argc, char** argv) {
    try {
        return zeruv_print::RunPrintCommand(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr);
    } catch (const std::exception& e) {
        std::cerr << "zeruv-print: " << e.what() << "\n";
        return 1;
    }
}
