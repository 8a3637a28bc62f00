// Device capabilities as applications ask for them through DeviceCapabilitiesW.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "devmode/devmode_layout.h"
#include "platform/registry.h"
#include "plugin_fixture.h"

namespace {

using namespace devmode;

struct Capabilities : ::testing::Test {
    PrintPropsMachine m;
    std::u16string queue = kDriverName;
    void SetUp() override { ASSERT_TRUE(m.ok()) << m.installError(); }
    int Ask(WORD id, void* out = nullptr, const DEVMODEW* dm = nullptr) {
        return DeviceCapabilitiesW(queue.c_str(), u"LPT1:", id, static_cast<LPWSTR>(out), dm);
    }
    std::vector<std::u16string> Names(WORD id, int slot) {
        int count = Ask(id);
        std::vector<WCHAR> buffer(static_cast<std::size_t>(count * slot) + 1, u'#');
        EXPECT_EQ(Ask(id, buffer.data()), count);
        EXPECT_EQ(buffer.back(), u'#') << "written past the names";
        std::vector<std::u16string> names;
        for (int i = 0; i < count; ++i) {
            names.emplace_back(buffer.data() + i * slot);
        }
        return names;
    }
    void AddThreeCustomPapers() {
        m.AddCustomPapers({{u"Card", 2400, 3600, 288}, {u"Banner", 5000, 9000, 290}, {u"Tag", 1200, 2400, 289}});
    }
};

} // namespace

TEST_F(Capabilities, EveryCapabilityId) {
    const std::map<WORD, int> expected = {
        {DC_FIELDS, 0xBF1F}, {DC_PAPERS, 28}, {DC_PAPERSIZE, 28}, {DC_MINEXTENT, 750 | (1480 << 16)},
        {DC_MAXEXTENT, 2160 | (3560 << 16)}, {DC_BINS, 3}, {DC_DUPLEX, 1}, {DC_SIZE, 220}, {DC_EXTRA, 4844},
        {DC_VERSION, 0x401}, {DC_DRIVER, 0x600}, {DC_BINNAMES, 3}, {DC_ENUMRESOLUTIONS, 2},
        {DC_FILEDEPENDENCIES, 0}, {DC_TRUETYPE, 0}, {DC_PAPERNAMES, 28}, {DC_ORIENTATION, 90}, {DC_COPIES, 999},
        {DC_BINADJUST, 0}, {DC_COLLATE, 1}, {DC_MEDIAREADY, 28}, {DC_STAPLE, 0}, {DC_PRINTRATEPPM, 0},
        {DC_COLORDEVICE, 0}};
    for (WORD id = 0; id <= 40; ++id) {
        auto it = expected.find(id);
        EXPECT_EQ(Ask(id), it == expected.end() ? -1 : it->second) << "capability " << id;
    }
    // Landscape turns the extents, which are the own sizes a device mode
    // keeps and prints.
    std::vector<BYTE> dm = ApplicationDevmode(m.Open());
    Set(dm, pub::dmOrientation, static_cast<std::int16_t>(2));
    EXPECT_EQ(Ask(DC_MINEXTENT, nullptr, AsDevmode(dm)), 1480 | (750 << 16));
    EXPECT_EQ(Ask(DC_MAXEXTENT, nullptr, AsDevmode(dm)), 3560 | (2160 << 16));
    // The fields answer names the width and length whatever paper is asked.
    Set(dm, pub::dmFields, static_cast<std::uint32_t>(DM_ORIENTATION | DM_PAPERSIZE));
    EXPECT_EQ(Ask(DC_FIELDS, nullptr, AsDevmode(dm)), 0xBF1F);
}

TEST_F(Capabilities, FixedListsAndNames) {
    // The three sources of the Paper page's list.
    WORD bins[4] = {0, 0, 0, 0xEEEE};
    EXPECT_EQ(Ask(DC_BINS, bins), 3);
    EXPECT_EQ(std::vector<WORD>(bins, bins + 4), (std::vector<WORD>{7, 4, 1, 0xEEEE}));
    LONG resolutions[4] = {};
    EXPECT_EQ(Ask(DC_ENUMRESOLUTIONS, resolutions), 2);
    EXPECT_EQ(std::vector<LONG>(resolutions, resolutions + 4), (std::vector<LONG>{600, 600, 1200, 600}));
    // Bin names are cut to 23 characters.
    EXPECT_EQ(Names(DC_BINNAMES, 24),
              (std::vector<std::u16string>{u"Automatically Select Tr", u"Manual Feed", u"Tray 1"}));
    auto media = Names(DC_MEDIAREADY, 64);
    ASSERT_EQ(media.size(), 28u);
    EXPECT_EQ(media[0], u"Letter");
    EXPECT_EQ(media[27], u"Envelope 114 x 162 mm");
}

TEST_F(Capabilities, CustomPapersFollowTheTableInStoreOrder) {
    AddThreeCustomPapers();
    EXPECT_EQ(Ask(DC_PAPERS), 31);
    std::vector<WORD> ids(32, 0xEEEE);
    EXPECT_EQ(Ask(DC_PAPERS, ids.data()), 31);
    EXPECT_EQ(ids[0], 1);
    EXPECT_EQ(ids[1], 9);
    EXPECT_EQ(ids[27], 280);
    EXPECT_EQ((std::vector<WORD>(ids.begin() + 28, ids.end())), (std::vector<WORD>{288, 290, 289, 0xEEEE}));

    auto names = Names(DC_PAPERNAMES, 64);
    ASSERT_EQ(names.size(), 31u);
    EXPECT_EQ(names[1], u"A4");
    EXPECT_EQ(names[28], u"Card (101 x 152mm)");
    EXPECT_EQ(names[29], u"Banner (211 x 381mm)");
    EXPECT_EQ(names[30], u"Tag (50 x 101mm)");

    std::vector<POINT> sizes(31);
    EXPECT_EQ(Ask(DC_PAPERSIZE, sizes.data()), 31);
    EXPECT_EQ(sizes[28].x, 1016);
    EXPECT_EQ(sizes[28].y, 1524);
}

TEST_F(Capabilities, AChangedStoreIsSeenAtTheNextCall) {
    AddThreeCustomPapers();
    EXPECT_EQ(Ask(DC_PAPERS), 31);
    EXPECT_EQ(Ask(DC_PAPERNAMES), 31);
    m.AddCustomPapers({{u"Fourth", 3000, 3000, 291}});
    EXPECT_EQ(Ask(DC_PAPERS), 32);
    auto names = Names(DC_PAPERNAMES, 64);
    ASSERT_EQ(names.size(), 32u);
    EXPECT_EQ(names[31], u"Fourth (127 x 127mm)");
    std::filesystem::remove(m.machine().host(u"C:\\Users\\User\\AppData\\Roaming\\Corvane\\ZQT40\\7306settings.dat"));
    EXPECT_EQ(Ask(DC_PAPERS), 28);
}

TEST_F(Capabilities, PaperSizesInBothOrientations) {
    AddThreeCustomPapers();
    std::vector<BYTE> dm = ApplicationDevmode(m.Open());
    for (std::int16_t orientation : {1, 2}) {
        Set(dm, pub::dmOrientation, orientation);
        std::vector<POINT> sizes(31);
        ASSERT_EQ(Ask(DC_PAPERSIZE, sizes.data(), AsDevmode(dm)), 31);
        EXPECT_EQ(sizes[0].x, 2159) << orientation; // Letter stays portrait
        EXPECT_EQ(sizes[0].y, 2794) << orientation;
        EXPECT_EQ(sizes[28].x, orientation == 1 ? 1016 : 1524); // custom papers turn
        EXPECT_EQ(sizes[28].y, orientation == 1 ? 1524 : 1016);
    }
}

TEST_F(Capabilities, NamesComeFromTheChosenLanguage) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"Software\\ZE-RUV Printer", 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &key, nullptr),
              ERROR_SUCCESS);
    const std::u16string german = u"German"; // stored without terminator, as the installer does
    RegSetValueExW(key, u"Language", 0, REG_SZ, reinterpret_cast<const BYTE*>(german.data()),
                   static_cast<DWORD>(german.size() * 2));
    RegCloseKey(key);
    EXPECT_EQ(Names(DC_BINNAMES, 24),
              (std::vector<std::u16string>{u"Fach automatisch wählen", u"Manuelle Zufuhr", u"Fach 1"}));
}
