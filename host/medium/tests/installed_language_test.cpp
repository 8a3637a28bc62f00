// The package installed from the medium in a language other than English,
// as its user then finds the printer's settings.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "installer_medium.h"
#include "platform/controls.h"
#include "platform/printer_interface.h"
#include "platform/spooler.h"
#include "platform/test_user.h"
#include "platform_testing/programs.h"
#include "platform_testing/temp_machine.h"

namespace {

constexpr int kFavoritesBox = 1009; // the Basic page's favourites
constexpr std::size_t kFavoriteNameOffset = 220 + 336; // the private FavoriteName behind the public part

// The install writes the language before it adds the queues: the queue's
// own settings and the favourites box of its sheet name the default
// favourite in German alone.
TEST(InstalledInGerman, TheDefaultFavoriteIsNamedInGerman) {
    platform_testing::TempMachine machine;
    zeruv_run::InstalledQueues queues;
    std::string error;
    ASSERT_TRUE(zeruv_run::InstallPackage(platform_testing::BuildBinDir(), u"German", u"127.0.0.1", queues, error))
        << error;
    HANDLE queue = nullptr;
    ASSERT_TRUE(OpenPrinterW(queues.printer.data(), &queue, nullptr));

    DWORD needed = 0;
    GetPrinterW(queue, 2, nullptr, 0, &needed);
    std::vector<std::uint64_t> block(needed / 8 + 1);
    ASSERT_TRUE(GetPrinterW(queue, 2, reinterpret_cast<LPBYTE>(block.data()), needed, &needed));
    const auto& info = *reinterpret_cast<const PRINTER_INFO_2W*>(block.data());
    ASSERT_NE(info.pDevMode, nullptr);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(reinterpret_cast<const BYTE*>(info.pDevMode) +
                                                                kFavoriteNameOffset)),
              u"Standardeinstellungen");

    platform::TestUser user;
    std::u16string shown;
    std::vector<std::u16string> listed;
    user.WhenDialogWaits([&](HWND sheet) {
        HWND box = platform::TestUser::PageItem(sheet, kFavoritesBox);
        shown = platform::TestUser::Text(box);
        listed = platform::TestUser::Items(box);
        user.PressSheetButton(sheet, IDCANCEL);
    });
    std::u16string name = queues.printer;
    EXPECT_EQ(DocumentPropertiesW(nullptr, queue, name.data(), nullptr, nullptr, DM_PROMPT), IDCANCEL);
    ClosePrinter(queue);
    EXPECT_EQ(shown, u"Standardeinstellungen");
    EXPECT_EQ(listed, std::vector<std::u16string>{u"Standardeinstellungen"});
}

} // namespace
