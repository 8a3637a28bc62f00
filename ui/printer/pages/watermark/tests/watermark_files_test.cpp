// Watermark pictures: the checks of a browsed file and of a path, and the
// copy kept at apply.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "pages/watermark/watermark_files.h"
#include "platform/files.h"
#include "platform/text.h"
#include "platform_testing/temp_machine.h"

namespace {

using namespace devmode;

class WatermarkFilesTest : public ::testing::Test {
protected:
    void Write(const std::u16string& path, const std::string& bytes) {
        auto host = machine.host(path);
        std::filesystem::create_directories(host.parent_path());
        std::ofstream(host, std::ios::binary) << bytes;
    }
    // A picture of `size` bytes starting with "BM" (the rest a hole of zeros).
    void WriteSized(const std::u16string& path, std::uintmax_t size) {
        Write(path, "BM");
        std::filesystem::resize_file(machine.host(path), size);
    }
    std::string Read(const std::u16string& path) {
        std::ifstream in(machine.host(path), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    platform_testing::TempMachine machine;
};

const std::string kPicture = "BM" + std::string(60, '\x11');

TEST_F(WatermarkFilesTest, BrowsedFileCheck) {
    WriteSized(u"C:\\pics\\limit.bmp", kMaxWatermarkFileBytes);
    WriteSized(u"C:\\pics\\over.bmp", kMaxWatermarkFileBytes + 1);
    Write(u"C:\\pics\\logo.bmp", kPicture);
    Write(u"C:\\pics\\empty.bmp", "");
    Write(u"C:\\pics\\one.bmp", "B");
    Write(u"C:\\pics\\photo.bmp", "\xFF\xD8\xFF\xE0");
    CreateDirectoryW(u"C:\\pics\\folder.bmp", nullptr);
    struct Case {
        const char16_t* path;
        BitmapFileCheck result;
    } cases[] = {
        {u"C:\\pics\\logo.bmp", kBitmapFileOk},
        {u"C:\\pics\\limit.bmp", kBitmapFileOk},         // exactly 30 MiB
        {u"C:\\pics\\over.bmp", kBitmapFileTooLarge},    // one byte more
        {u"C:\\pics\\empty.bmp", kBitmapFileNotBmp},
        {u"C:\\pics\\one.bmp", kBitmapFileNotBmp},       // too short to say "BM"
        {u"C:\\pics\\photo.bmp", kBitmapFileNotBmp},
        {u"C:\\pics\\missing.bmp", kBitmapFileNotBmp},   // cannot be opened: refused
        {u"C:\\pics\\folder.bmp", kBitmapFileNotBmp},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CheckBitmapFile(c.path), c.result) << platform::ToUtf8(c.path);
}

TEST_F(WatermarkFilesTest, WatermarkPathChecks) {
    Write(u"C:\\pics\\logo.bmp", kPicture);
    Write(u"C:\\pics\\logo.bmp.txt", kPicture);
    Write(u"C:\\pics\\logo", kPicture);
    Write(u"C:\\pics\\plain", "plain text");
    Write(u"C:\\pics\\text.bmp", "plain text");
    struct Case {
        const char16_t* path;
        int result;
    } cases[] = {
        {u"C:\\pics\\logo.bmp", 1},
        {u"c:/pics/logo.BMP", 1},
        {u"C:\\pics\\logo.bmp.txt", -5},  // the first ".BMP" must end the path
        {u"C:\\pics\\logo", 1},           // no extension: the content decides
        {u"C:\\pics\\plain", -6},
        {u"C:\\pics\\text.bmp", -6},
        {u"C:\\pics\\gone.bmp", -6},
        {u"\\\\server\\share\\logo.bmp", -5},
        {u"pics\\logo.bmp", -5},
        {u"C:", -5},
        {u"", -5},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CheckWatermarkPath(c.path), c.result) << platform::ToUtf8(c.path);
        EXPECT_EQ(IsOpenableWatermarkFile(c.path), c.result == 1) << platform::ToUtf8(c.path);
    }
}

WatermarkRecord Bitmap(std::u16string_view path, int kind = wm::kKindBitmap) {
    WatermarkRecord record = WatermarkDefault(4);
    Set(record, wm::Kind, static_cast<std::int16_t>(kind));
    Set(record, wm::BitmapPath, path);
    return record;
}

TEST_F(WatermarkFilesTest, ApplyCopiesOnlyABitmapRecordsCheckedPicture) {
    const std::u16string config = u"C:\\Users\\Public\\Documents\\Config";
    EXPECT_EQ(WatermarkConfigFolder(), config);
    EXPECT_EQ(OverlayFormsFolder(), u"C:\\Users\\Public\\Documents\\Corvane\\Form\\");
    Write(u"C:\\pics\\logo.bmp", kPicture);
    Write(u"C:\\pics\\secret.txt", "not a picture");

    EXPECT_FALSE(CopyWatermarkBitmap(Bitmap(u"C:\\pics\\secret.txt")));
    EXPECT_FALSE(CopyWatermarkBitmap(Bitmap(u"C:\\pics\\logo.bmp", wm::kKindText))) << "text records copy nothing";
    EXPECT_FALSE(std::filesystem::exists(machine.host(config)));

    ASSERT_TRUE(CopyWatermarkBitmap(Bitmap(u"C:\\pics\\logo.bmp")));
    EXPECT_EQ(Read(config + u"\\logo.bmp"), kPicture);
    EXPECT_TRUE(CopyWatermarkBitmap(Bitmap(u"C:\\pics\\logo.bmp"))) << "the same picture again";

    // Another file of that name is never replaced.
    Write(u"C:\\other\\logo.bmp", "BM another picture");
    EXPECT_FALSE(CopyWatermarkBitmap(Bitmap(u"C:\\other\\logo.bmp")));
    EXPECT_EQ(Read(config + u"\\logo.bmp"), kPicture);
}

} // namespace
