// The installer's bitmap library as the wizard loads it: every picture is
// there at the size its page shows it, and is a picture, not a flat fill or
// a number standing in for one.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>

#include "platform/libraries.h"
#include "platform_testing/programs.h"
#include "platform_testing/resource_pictures.h"
#include "platform_testing/temp_machine.h"

namespace {

struct Expected {
    UINT id;
    LONG width, height;
    const char* what;
};
const Expected kPictures[] = {
    {144, 42, 42, "wired network icon"},   {145, 42, 42, "USB icon"},
    {146, 42, 42, "wireless icon"},        {12010, 42, 42, "one-step wireless icon"},
    {147, 553, 320, "install pages' background"}, {148, 557, 523, "main page's background"},
    {153, 553, 427, "licence and list pages' background"},
    {149, 110, 32, "button normal"},       {150, 110, 32, "button pressed"},
    {151, 110, 32, "button under the mouse"}, {152, 110, 32, "button disabled"},
};

class BitmapLibraryTest : public ::testing::Test {
protected:
    BitmapLibraryTest() {
        platform_testing::InstallProgram("Bmprcx64.dll", u"C:\\Setup\\Bmprcx64.dll");
        module = LoadLibraryW(u"C:\\Setup\\Bmprcx64.dll");
    }
    ~BitmapLibraryTest() override {
        if (module)
            FreeLibrary(module);
    }

    platform_testing::TempMachine machine;
    HMODULE module = nullptr;
};

TEST_F(BitmapLibraryTest, EachPictureIsDrawnAtItsShownSize) {
    ASSERT_NE(module, nullptr);
    std::map<UINT, std::uint32_t> means;
    for (const Expected& picture : kPictures) {
        SCOPED_TRACE(picture.what);
        const platform_testing::PictureSummary shown =
            platform_testing::ReadResourcePicture(module, picture.id);
        ASSERT_TRUE(shown.found) << picture.id;
        EXPECT_EQ(shown.width, picture.width);
        EXPECT_EQ(shown.height, picture.height);
        EXPECT_TRUE(shown.LooksDrawn()) << shown;
        means[picture.id] = shown.mean;
    }
    // The skinned button shows which state it is in.
    for (UINT a : {149u, 150u, 151u, 152u})
        for (UINT b : {149u, 150u, 151u, 152u})
            if (a < b)
                EXPECT_NE(means[a], means[b]) << a << " and " << b;
}

} // namespace
