#include "platform_testing/library_exports.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <regex>

namespace platform_testing {

std::set<std::string> ListedExports(const std::string& versionScript) {
    std::ifstream in(versionScript);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    std::set<std::string> names;
    std::regex name(R"(^\s+(\w+);)", std::regex::multiline);
    for (auto it = std::sregex_iterator(text.begin(), text.end(), name); it != std::sregex_iterator(); ++it) {
        names.insert((*it)[1]);
    }
    return names;
}

std::set<std::string> DefinedExports(const std::string& library) {
    std::set<std::string> names;
    std::string command = "nm -D --defined-only '" + library + "'";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return names;
    }
    char line[512];
    while (std::fgets(line, sizeof line, pipe) != nullptr) {
        std::string l(line);
        std::size_t space = l.find_last_of(' ');
        std::string type = l.size() > 17 ? l.substr(17, 1) : "";
        std::string symbol = l.substr(space + 1);
        symbol.erase(symbol.find_last_not_of("\r\n") + 1);
        if (type == "T" || type == "W" || type == "D" || type == "B") {
            names.insert(symbol);
        }
    }
    ::pclose(pipe);
    return names;
}

} // namespace platform_testing
