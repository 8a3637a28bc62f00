// Each sheet thread has its own page objects, freed with its sheet.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "pages/framework/page_state_table.h"

namespace {

std::atomic<int> gAlive{0};

struct Counted : PageState {
    Counted() { ++gAlive; }
    ~Counted() override { --gAlive; }
};

} // namespace

TEST(PageStateTable, OneObjectPerSlotAndThread) {
    Counted* first = GetPageStateOf<Counted>(PageSlot::Layout);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(GetPageStateOf<Counted>(PageSlot::Layout), first);
    EXPECT_EQ(FindPageState(PageSlot::Paper), nullptr);

    PageState* other = nullptr;
    std::thread sheet([&] {
        other = GetPageStateOf<Counted>(PageSlot::Layout);
        EXPECT_NE(other, first);
        FreePageStates();
    });
    sheet.join();
    // The other thread's sheet ended without touching this thread's objects.
    EXPECT_EQ(FindPageState(PageSlot::Layout), first);
    EXPECT_EQ(gAlive, 1);
    FreePageStates();
    EXPECT_EQ(gAlive, 0);
    EXPECT_EQ(FindPageState(PageSlot::Layout), nullptr);
}

TEST(PageStateTable, TheSheetFreesEverySlotItUsed) {
    const int rowsBefore = PageStateRows();
    for (PageSlot slot : {PageSlot::Basic, PageSlot::Paper, PageSlot::Layout, PageSlot::Watermark,
                          PageSlot::CustomPaper, PageSlot::Advanced, PageSlot::TextWatermark,
                          PageSlot::BitmapWatermark}) {
        ASSERT_NE(GetPageStateOf<Counted>(slot), nullptr);
    }
    EXPECT_EQ(gAlive, 8);
    EXPECT_EQ(PageStateRows(), rowsBefore + 1);
    FreePageStates();
    // The watermark dialogs' objects go with the sheet too, and so does the row.
    EXPECT_EQ(gAlive, 0);
    EXPECT_EQ(PageStateRows(), rowsBefore);
}

TEST(PageStateTable, AStateThatCannotBeMadeLeavesTheSlotEmpty) {
    EXPECT_EQ(GetPageState(PageSlot::Advanced, []() -> PageState* { return nullptr; }), nullptr);
    EXPECT_EQ(FindPageState(PageSlot::Advanced), nullptr);
    FreePageStates();
}
