// FaxProps exports exactly the names of faxprops.map, and the spooler finds
// each of them in the library it loads.
#include <gtest/gtest.h>

#include "faxprops_plugin_fixture.h"
#include "platform_testing/library_exports.h"
#include "platform_testing/spooler_fixture.h"

using namespace faxprops_plugin_test;

TEST(FaxPropsExports, TheLibraryExportsExactlyTheListedNames) {
    const std::set<std::string> listed = platform_testing::ListedExports(FAXPROPS_EXPORTS_MAP);
    EXPECT_EQ(listed, (std::set<std::string>{"DllMain", "DrvConvertDevMode", "DrvDeviceCapabilities",
                                             "DrvDevicePropertySheets", "DrvDocumentEvent",
                                             "DrvDocumentPropertySheets", "DrvPrinterEvent"}));
    auto library = (platform_testing::BuildBinDir() / "FaxProps.so").string();
    EXPECT_EQ(platform_testing::DefinedExports(library), listed);
}

TEST(FaxPropsExports, EveryFunctionOfTheSetUpPathLiesInFront) {
#if defined(__clang__)
    // The list names GCC's function sections (its mangling, what it inlines).
    GTEST_SKIP() << "the set-up path is laid out for the GCC build";
#endif
    auto library = (platform_testing::BuildBinDir() / "FaxProps.so").string();
    EXPECT_EQ(platform_testing::SetupPathMissing(library, FAXPROPS_SETUP_PATH), std::vector<std::string>{});
}

TEST_F(FaxPropsPluginTest, LoadedFromTheDriverFolderWithEveryExportFound) {
    for (const void* f : {(const void*)exports_.convertDevMode, (const void*)exports_.deviceCapabilities,
                          (const void*)exports_.devicePropertySheets, (const void*)exports_.documentEvent,
                          (const void*)exports_.documentPropertySheets, (const void*)exports_.printerEvent})
        EXPECT_NE(f, nullptr);
    // The library started its trace log with its own tag when it was loaded.
    EXPECT_NE(Trace().find("FaxProps"), std::string::npos);
}
