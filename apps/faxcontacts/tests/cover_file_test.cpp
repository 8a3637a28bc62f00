// The cover file: its length for every paper and resolution, and only 0 and
// 255 in it.
#include <algorithm>
#include <numeric>

#include "cover/cover_file.h"
#include "faxcontacts_fixture.h"
#include "hand_over.h"

using namespace contacts_test;

namespace {

class CoverFileTest : public ContactsTest {
protected:
    CoverFileTest() { InitFaxFolder(nullptr); }
};

TEST_F(CoverFileTest, TwelveSizesHoldOnlyBlackAndWhite) {
    const std::uint64_t sizes[3][4] = {
        {4040064, 4040064, 4040064, 9090144},
        {3801600, 3801600, 3801600, 8553600},
        {4838400, 4838400, 4838400, 10886400},
    };
    for (int paper = 0; paper < 3; ++paper) {
        for (int res = 0; res < 4; ++res) {
            CoverPageMetrics page = GetCoverPageMetrics(res, paper);
            // A white page with a smoothed stroke across its first row.
            std::vector<std::uint8_t> pixels(static_cast<std::size_t>(page.width) * page.height, 255);
            std::iota(pixels.begin(), pixels.begin() + 256, std::uint8_t{0});
            const std::u16string path = FaxFolderPath(u"7Cover");
            ASSERT_TRUE(WriteCoverFile(path, page, pixels, static_cast<std::size_t>(page.width)));
            ASSERT_EQ(std::filesystem::file_size(platform::HostPath(path)), sizes[paper][res]) << paper << " " << res;
            if (paper != 0 || res != 0)
                continue; // the bytes are made the same way for every size
            auto file = ReadHostFile(path);
            EXPECT_TRUE(std::all_of(file.begin() + 255, file.end(), [](std::uint8_t b) { return b == 255; }));
            EXPECT_TRUE(std::all_of(file.begin(), file.begin() + 255, [](std::uint8_t b) { return b == 0; }));
        }
    }
}

// Rows of a surface with padding come out packed; a surface too small for
// the page gives no file rather than a short one the driver would refuse.
TEST_F(CoverFileTest, PaddedRowsAndShortSurfaces) {
    CoverPageMetrics page{};
    page.width = 4;
    page.height = 2;
    const std::vector<std::uint8_t> pixels = {255, 0, 255, 128, 9, 9, 255, 255, 255, 254, 9, 9};
    EXPECT_EQ(CoverFileBytes(page, pixels, 6), (std::vector<std::uint8_t>{255, 0, 255, 0, 255, 255, 255, 0}));
    EXPECT_TRUE(CoverFileBytes(page, std::span(pixels).first(9), 6).empty());
    EXPECT_TRUE(CoverFileBytes(page, pixels, 3).empty());

    const std::u16string path = FaxFolderPath(u"8Cover");
    EXPECT_FALSE(WriteCoverFile(path, page, std::span(pixels).first(5), 4));
    EXPECT_FALSE(HostFileExists(path));
}

} // namespace
