// The shared library exports exactly the names of printprops.map, and the
// trivial exports answer as the spooler expects.
#include <gtest/gtest.h>

#include "platform_testing/library_exports.h"
#include "plugin_fixture.h"

using platform_testing::DefinedExports;
using platform_testing::ListedExports;

TEST(Exports, TheLibraryExportsExactlyTheListedNames) {
    std::set<std::string> listed = ListedExports(PRINTPROPS_EXPORTS_MAP);
    EXPECT_EQ(listed.size(), 12u);
    auto library = (platform_testing::BuildBinDir() / "PrintProps.so").string();
    EXPECT_EQ(DefinedExports(library), listed);
}

TEST(Exports, EveryFunctionOfTheSetUpPathLiesInFront) {
#if defined(__clang__)
    // The list names GCC's function sections (its mangling, what it inlines).
    GTEST_SKIP() << "the set-up path is laid out for the GCC build";
#endif
    auto library = (platform_testing::BuildBinDir() / "PrintProps.so").string();
    EXPECT_EQ(platform_testing::SetupPathMissing(library, PRINTPROPS_SETUP_PATH), std::vector<std::string>{});
}

TEST(Exports, LoadedByTheSpoolerWithEveryExportFound) {
    PrintPropsMachine m;
    ASSERT_TRUE(m.ok()) << m.installError();
    const PrintPropsExports& e = m.exports();
    for (const void* f :
         {(const void*)e.devQueryPrintEx, (const void*)e.documentPropertySheets,
          (const void*)e.devicePropertySheets, (const void*)e.convertDevMode,
          (const void*)e.deviceCapabilities, (const void*)e.upgradePrinter, (const void*)e.driverEvent,
          (const void*)e.printerEvent, (const void*)e.documentEvent, (const void*)e.mxdcGetPDEVAdjustment,
          (const void*)e.dllCanUnloadNow}) {
        EXPECT_NE(f, nullptr);
    }
    EXPECT_EQ(e.dllCanUnloadNow(), S_OK);
    for (DWORD event : {1u, 2u, 3u, 4u}) {
        EXPECT_FALSE(e.driverEvent(event, 1, nullptr, 0));
    }
}
