// The library's detach frees every process-wide object of the plug-in (run
// under the leak checker: what it forgets is reported), and the objects are
// made anew on their next use, as after the library is loaded again.
#include <gtest/gtest.h>

#include <cstdlib>

#include "devmode/devmode_layout.h"
#include "pages/framework/page_state_table.h"
#include "pages/framework/shared_registry.h"
#include "plugin/printprops_exports.h"
#include "plugin/sheet_act_ctx.h"
#include "plugin_fixture.h"

namespace {

struct HeldState : PageState {
    int value = 7;
};

} // namespace

TEST(LibraryDetach, FreesThePagesObjectsRegistriesAndContextAndUseStartsAfresh) {
    for (int round = 0; round < 2; ++round) {
        auto* state = GetPageStateOf<HeldState>(PageSlot::Basic);
        ASSERT_NE(state, nullptr);
        EXPECT_EQ(state->value, 7);
        EXPECT_EQ(PageStateRows(), 1);
        void* block = std::malloc(16);
        SharedBlocks().Register(block);
        EXPECT_EQ(SharedBlocks().Count(block), 1);
        AcquireSheetActCtx();
        EXPECT_EQ(SheetActCtxHolders(), 1);

        // Sheets still open at detach lose their objects with it.
        DllMain(nullptr, DLL_PROCESS_DETACH, nullptr);
        EXPECT_EQ(PageStateRows(), 0);
        EXPECT_EQ(SharedBlocks().Count(block), 0);
        EXPECT_EQ(SheetActCtxHolders(), 0);
        EXPECT_EQ(FindPageState(PageSlot::Basic), nullptr);
    }
}

// The spooler frees the plug-in when the process moves to another machine;
// the next machine loads it afresh and its conversions work as before.
TEST(LibraryDetach, ThePluginWorksAgainAfterTheSpoolerFreedItOnAMachineSwitch) {
    std::vector<BYTE> first;
    for (int round = 0; round < 3; ++round) {
        PrintPropsMachine m;
        ASSERT_TRUE(m.ok()) << m.installError();
        std::vector<BYTE> dm = ApplicationDevmode(m.Open());
        ASSERT_EQ(dm.size(), devmode::kDevmodeSize) << "round " << round;
        if (round == 0) {
            first = dm;
        }
        EXPECT_EQ(dm, first) << "round " << round;
    }
}
