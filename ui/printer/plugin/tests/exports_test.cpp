// The shared library exports exactly the names of printprops.map, and the
// trivial exports answer as the spooler expects.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <regex>
#include <set>
#include <string>

#include "plugin_fixture.h"

namespace {

std::set<std::string> ListedExports() {
    std::ifstream in(PRINTPROPS_EXPORTS_MAP);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    std::set<std::string> names;
    std::smatch m;
    std::regex name(R"(^\s+(\w+);)", std::regex::multiline);
    for (auto it = std::sregex_iterator(text.begin(), text.end(), name); it != std::sregex_iterator(); ++it) {
        names.insert((*it)[1]);
    }
    return names;
}

// The defined dynamic symbols of the built library, as the loader sees them.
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

} // namespace

TEST(Exports, TheLibraryExportsExactlyTheListedNames) {
    std::set<std::string> listed = ListedExports();
    EXPECT_EQ(listed.size(), 11u);
    auto library = (platform_testing::BuildBinDir() / "PrintProps.so").string();
    EXPECT_EQ(DefinedExports(library), listed);
}

TEST(Exports, LoadedByTheSpoolerWithEveryExportFound) {
    PrintPropsMachine m;
    ASSERT_TRUE(m.ok()) << m.installError();
    const PrintPropsExports& e = m.exports();
    for (const void* f : {(const void*)e.devQueryPrintEx, (const void*)e.documentPropertySheets,
                          (const void*)e.convertDevMode, (const void*)e.deviceCapabilities,
                          (const void*)e.upgradePrinter, (const void*)e.driverEvent, (const void*)e.printerEvent,
                          (const void*)e.documentEvent, (const void*)e.mxdcGetPDEVAdjustment,
                          (const void*)e.dllCanUnloadNow}) {
        EXPECT_NE(f, nullptr);
    }
    EXPECT_EQ(e.dllCanUnloadNow(), S_OK);
    for (DWORD event : {1u, 2u, 3u, 4u}) {
        EXPECT_FALSE(e.driverEvent(event, 1, nullptr, 0));
    }
}
