// The print command through the recording test driver: the test page equals
// its stored reference, page images are read as GDI gets them, and bad
// input ends in a clear message and no job.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "gdi_printer_fixture.h"
#include "platform/text.h"
#include "platform_testing/small_disk.h"
#include "print_command.h"
#include "print_images.h"

using namespace gdi_printer_test;

namespace {

struct PrintRun {
    int code;
    std::string out, err;
};

PrintRun Print(std::vector<std::string> args) {
    std::ostringstream out, err;
    int code = zeruv_print::RunPrintCommand(args, out, err);
    return {code, out.str(), err.str()};
}

std::string ReadFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

platform_testing::RecordingDriverConfig SmallPage() {
    platform_testing::RecordingDriverConfig c;
    c.page = {200, 280};
    c.dpi = 72;
    return c;
}

} // namespace

TEST(PrintCommand, TestPageThroughTheTestDriverEqualsTheReference) {
    PrinterMachine m(SmallPage());
    PrintRun r = Print({"-p", "Recorder", "--test-page", "--copies", "2", "--orientation", "portrait"});
    ASSERT_EQ(r.code, 0) << r.err;
    std::u16string spool = platform::SpoolFilePathOf(1);
    std::string page = ReadFile(platform::HostPath(spool));
    EXPECT_EQ(r.out, "job 1: 1 page, spool file " + platform::ToUtf8(spool) + " (" + std::to_string(page.size()) +
                         " bytes)\n  on this computer: " + platform::HostPath(spool).string() + "\n");
    std::filesystem::path reference = std::filesystem::path(ZERUV_FIXTURES) / "print_test_page.pgm";
    if (page != ReadFile(reference)) {
        // Kept for a person to compare with the reference.
        auto actual = platform_testing::BuildBinDir() / "print_test_page.actual.pgm";
        std::ofstream(actual, std::ios::binary) << page;
        ADD_FAILURE() << "the test page differs from " << reference << "; actual image: " << actual;
    }
}

TEST(PrintCommand, ImagesPrintOnePageEachWithTheQueueDefaultsAndTheGivenFields) {
    PrinterMachine m;
    std::filesystem::path dir = platform::HostPath(u"C:\\images");
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "a.pgm", std::ios::binary) << "P5\n# comment\n2 2\n255\n" << std::string("\0\0\0\0", 4);
    std::filesystem::copy_file(std::filesystem::path(ZERUV_FIXTURES) / "three_colours.bmp", dir / "b.bmp");
    PrintRun r = Print({"-p", "Recorder", (dir / "a.pgm").string(), (dir / "b.bmp").string(), "--paper", "A4"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("job 1: 2 pages"), std::string::npos) << r.out;
    // The first page is black where the image lies: the whole 64 x 64 page.
    std::string spool = ReadFile(platform::HostPath(platform::SpoolFilePathOf(1)));
    ASSERT_GT(spool.size(), 13u + 64 * 64);
    EXPECT_EQ(spool.substr(13, 64 * 64), std::string(64 * 64, '\0'));
}

// A page the driver cannot send because its spool folder is full says so,
// in the words the install uses, not only by GDI's error number.
TEST(PrintCommandBadInput, APageTheDriverCannotSendOnAFullDiskSaysTheDiskIsFull) {
    PrinterMachine m;
    const std::filesystem::path spool = platform::HostPath(u"C:\\Windows\\System32\\spool\\PRINTERS");
    std::filesystem::create_directories(spool);
    platform_testing::SmallDisk disk(spool, 4096);
    if (!disk.mounted())
        GTEST_SKIP() << "this machine does not let a process mount a tmpfs";
    PrintRun r = Print({"-p", "Recorder", "--test-page"});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "zeruv-print: page 1 could not be printed: the disk is full (error 112); the job was cancelled\n");
}

TEST(PrintCommandBadInput, ClearMessagesAndNoJobLeft) {
    struct Case {
        const char* name;
        bool failEnablePdev;
        std::string library;
        std::vector<std::string> args;
        std::string message;
        int code;
    };
    std::string broken = (std::filesystem::temp_directory_path() / "zeruv_broken_image.pgm").string();
    std::ofstream(broken, std::ios::binary) << "P5\n20 20\n255\nshort";
    const Case cases[] = {
        {"broken image", false, "librecording_driver_library.so", {"-p", "Recorder", broken},
         "cannot print '" + broken + "': the PGM image is truncated", 1},
        {"unknown queue", false, "librecording_driver_library.so", {"-p", "Nowhere", "--test-page"},
         "there is no print queue 'Nowhere'", 1},
        {"library lacking an export", false, "libdllmain_library.so", {"-p", "Recorder", "--test-page"},
         "lacks an entry point GDI needs", 1},
        {"driver failing DrvEnablePDEV", true, "librecording_driver_library.so", {"-p", "Recorder", "--test-page"},
         "the driver of queue 'Recorder' refused the device: the request is not supported (error 50)", 1},
        {"bad option value", false, "librecording_driver_library.so", {"--test-page", "--copies", "0"},
         "bad value for --copies: 0", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PrinterMachine m({}, c.failEnablePdev, 0, c.library);
        PrintRun r = Print(c.args);
        EXPECT_EQ(r.code, c.code);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_TRUE(r.out.empty());
        EXPECT_EQ(m.JobCount(), 0u);
    }
    std::filesystem::remove(broken);
}

// PGM pixels land in 32-bit aligned rows with their levels scaled to 255,
// whatever the header holds, and one record reads page after page of
// different sizes with nothing left over from the one before.
TEST(PrintCommandImages, PgmRowsAlignedAndScaledAcrossPagesOfOneRecord) {
    struct Case {
        const char* name;
        std::string header;
        std::string pixels;
        LONG width, height;
        std::string rows; // as GDI gets them, padding included
    };
    const std::string longComment = "# " + std::string(5000, 'c') + "\n";
    const Case cases[] = {
        {"full rows", "P5\n4 2\n255\n", "\x01\x02\x03\x04\x05\x06\x07\x08", 4, 2,
         std::string("\x01\x02\x03\x04\x05\x06\x07\x08", 8)},
        {"padded rows", "P5 3 3 255\n", "abcdefghi", 3, 3, std::string("abc\0def\0ghi\0", 12)},
        {"fifteen levels", "P5\n2 2\n15\n", std::string("\x00\x0f\x05\x1f", 4), 2, 2,
         std::string("\x00\xff\0\0\x55\xff\0\0", 8)},
        {"header past the first block", "P5\n" + longComment + "5 1\n255\n", "vwxyz", 5, 1,
         std::string("vwxyz\0\0\0", 8)},
    };
    const auto path = std::filesystem::temp_directory_path() / "zeruv_page_image.pgm";
    zeruv_print::PageImage image;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::ofstream(path, std::ios::binary) << c.header << c.pixels;
        std::string reason;
        ASSERT_TRUE(zeruv_print::CheckPageImage(path.string(), reason)) << reason;
        ASSERT_TRUE(zeruv_print::ReadPageImage(path.string(), image, reason)) << reason;
        EXPECT_EQ(image.width, c.width);
        EXPECT_EQ(image.height, c.height);
        EXPECT_EQ(image.bmi()->bmiHeader.biHeight, -c.height);
        EXPECT_EQ(std::string(image.bits.begin(), image.bits.end()), c.rows);
    }
    std::filesystem::remove(path);
}

// Images read one ahead come in their order, each whole whatever the size of
// the one before, and a file that turns bad after the check fails at its own
// turn, the pages before it read.
TEST(PrintCommandImages, ReaderGivesEachImageInOrderAndABadOneAtItsTurn) {
    const auto dir = std::filesystem::temp_directory_path() / "zeruv_page_reader";
    std::filesystem::create_directories(dir);
    struct Page {
        std::string file, pixels;
        LONG width, height;
    };
    const Page pages[] = {
        {"a.pgm", "abcdefgh", 4, 2}, {"b.pgm", "0123456789ABCDEF", 8, 2}, {"c.pgm", "wxyz", 4, 1}, {"d.pgm", "", 0, 0}};
    std::vector<std::string> paths;
    for (const Page& p : pages) {
        paths.push_back((dir / p.file).string());
        if (p.width)
            std::ofstream(paths.back(), std::ios::binary)
                << "P5\n" << p.width << " " << p.height << "\n255\n" << p.pixels;
        else
            std::ofstream(paths.back(), std::ios::binary) << "P5\n20 20\n255\nshort";
    }
    zeruv_print::PageImageReader reader(paths);
    zeruv_print::PageImage image;
    std::string reason;
    for (const Page& p : pages) {
        SCOPED_TRACE(p.file);
        if (!p.width) {
            EXPECT_FALSE(reader.Next(image, reason));
            EXPECT_EQ(reason, "the PGM image is truncated");
            continue;
        }
        ASSERT_TRUE(reader.Next(image, reason)) << reason;
        EXPECT_EQ(image.width, p.width);
        EXPECT_EQ(image.height, p.height);
        EXPECT_EQ(std::string(image.bits.begin(), image.bits.end()), p.pixels);
    }
    std::filesystem::remove_all(dir);
}
