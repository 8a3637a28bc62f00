// zeruv-print: prints page images or the test page to a queue of the machine
// named by ZERUV_MACHINE, which must exist: only the main command sets one up.
#include <algorithm>
#include <iostream>
#include <string_view>

#include "machine_check.h"
#include "print_command.h"
#include "print_options.h"

int main(int argc, char** argv) {
    if (std::find(argv + 1, argv + argc, std::string_view("--help")) != argv + argc) {
        std::cout << zeruv_print::kPrintUsage;
        return 0;
    }
    std::string error;
    if (!zeruv_host::MachineIsSetUp(error)) {
        std::cerr << "zeruv-print: " << error << "\n";
        return 1;
    }
    try {
        return zeruv_print::RunPrintCommand(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr);
    } catch (const std::exception& e) {
        std::cerr << "zeruv-print: " << e.what() << "\n";
        return 1;
    }
}
