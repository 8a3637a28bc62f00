#include "platform_testing/library_exports.h"

#include <fnmatch.h>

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

namespace {

// The lines a command prints, without their line ends.
std::vector<std::string> OutputLines(const std::string& command) {
    std::vector<std::string> lines;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return lines;
    }
    char line[4096];
    while (std::fgets(line, sizeof line, pipe) != nullptr) {
        std::string l(line);
        l.erase(l.find_last_not_of("\r\n") + 1);
        lines.push_back(l);
    }
    ::pclose(pipe);
    return lines;
}

} // namespace

std::set<std::string> DefinedExports(const std::string& library) {
    std::set<std::string> names;
    for (const std::string& l : OutputLines("nm -D --defined-only '" + library + "'")) {
        std::size_t space = l.find_last_of(' ');
        std::string type = l.size() > 17 ? l.substr(17, 1) : "";
        std::string symbol = l.substr(space + 1);
        if (type == "T" || type == "W" || type == "D" || type == "B") {
            names.insert(symbol);
        }
    }
    return names;
}

std::vector<std::string> SetupPathMissing(const std::string& library, const std::string& script) {
    std::ifstream in(script);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    std::vector<std::string> listed;
    std::regex section(R"(^\s+\*\((\.text\S+)\))", std::regex::multiline);
    for (auto it = std::sregex_iterator(text.begin(), text.end(), section); it != std::sregex_iterator();
         ++it) {
        listed.push_back((*it)[1]);
    }
    unsigned long long start = 0, end = 0;
    std::regex header(R"(\s\.text\.setup\s+\S+\s+([0-9a-f]+)\s+[0-9a-f]+\s+([0-9a-f]+)\s)");
    for (const std::string& l : OutputLines("readelf -SW '" + library + "'")) {
        std::smatch m;
        if (std::regex_search(l, m, header)) {
            start = std::stoull(m[1], nullptr, 16);
            end = start + std::stoull(m[2], nullptr, 16);
        }
    }
    // Each function sits in the section named after it (an optimised static
    // constructor in .text.startup.<name>); aliases of constructors share one.
    std::vector<std::string> inside;
    for (const std::string& l : OutputLines("nm --defined-only '" + library + "'")) {
        std::size_t first = l.find(' '), last = l.find_last_of(' ');
        if (first == 0 || first == std::string::npos || last == first || l.size() < last + 2) {
            continue;
        }
        unsigned long long address = std::stoull(l.substr(0, first), nullptr, 16);
        if (address >= start && address < end) {
            inside.push_back(l.substr(last + 1));
        }
    }
    std::vector<std::string> missing;
    for (const std::string& pattern : listed) {
        bool found = false;
        for (const std::string& name : inside) {
            found = found || ::fnmatch(pattern.c_str(), (".text." + name).c_str(), 0) == 0 ||
                    ::fnmatch(pattern.c_str(), (".text.startup." + name).c_str(), 0) == 0;
        }
        if (!found) {
            missing.push_back(pattern);
        }
    }
    return missing;
}

} // namespace platform_testing
