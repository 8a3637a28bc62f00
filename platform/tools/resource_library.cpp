// Build tool: turns a compiled resource file (.res) into a resource-only
// library (a PE file), or into a C++ source that carries it in the ELF
// section ".rsrc" of the program or shared object it is compiled into.
//
//   resource_library <in.res> <out.dll>
//   resource_library --embed <in.res> <out.cpp>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/resources.h"

int main(int argc, char** argv) {
    bool embed = argc == 4 && std::string(argv[1]) == "--embed";
    if (argc != 3 && !embed) {
        std::cerr << "usage: resource_library [--embed] <in.res> <out>\n";
        return 2;
    }
    std::string input = argv[embed ? 2 : 1], output = argv[embed ? 3 : 2];
    std::ifstream in(input, std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    platform::ResourceTable table;
    DWORD error = 0;
    if (!in.good() && !in.eof()) {
        std::cerr << "cannot read " << input << "\n";
        return 1;
    }
    if (!platform::ReadResFile(bytes, table, error)) {
        std::cerr << input << ": not a resource file (error " << error << ")\n";
        return 1;
    }
    std::ofstream out(output, std::ios::binary | std::ios::trunc);
    if (embed) {
        // The section must hold the resources alone: clang's address
        // sanitizer would pad the array with a zeroed red zone.
        out << "// Generated from " << input << ": its resources, in the section the platform reads.\n"
            << "#if defined(__clang__)\n#define ZERUV_RESOURCES_UNPADDED __attribute__((no_sanitize(\"address\")))\n"
            << "#else\n#define ZERUV_RESOURCES_UNPADDED\n#endif\n"
            << "__attribute__((section(\".rsrc\"), used, aligned(4))) ZERUV_RESOURCES_UNPADDED static const unsigned char "
               "zeruv_resources[] = {";
        for (std::size_t i = 0; i < bytes.size(); ++i)
            out << (i % 16 ? "" : "\n    ") << static_cast<unsigned>(bytes[i]) << ",";
        out << "\n};\n";
    } else {
        auto library = platform::WriteResourceLibrary(table);
        out.write(reinterpret_cast<const char*>(library.data()), static_cast<std::streamsize>(library.size()));
    }
    if (!out) {
        std::cerr << "cannot write " << output << "\n";
        return 1;
    }
    return 0;
}
