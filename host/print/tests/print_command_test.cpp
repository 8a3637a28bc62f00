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
#include "image_rows.h"
#include "platform/bitmap_file.h"
#include "platform/gdi.h"
#include "print_command.h"
#include "print_images.h"
#include "print_options.h"

#include <png.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <cstring>
#include <functional>
#include <random>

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

void WriteBytes(const std::filesystem::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary) << bytes;
}
void WriteBytes(const std::filesystem::path& p, const std::vector<std::uint8_t>& bytes) {
    WriteBytes(p, std::string(bytes.begin(), bytes.end()));
}

// A PNG file as libpng writes it: `rows` packed as the colour type and depth
// say (16-bit samples big-endian), `palette` (0xRRGGBB) for palette images.
void WritePng(const std::filesystem::path& p, int w, int h, int colorType, int depth, const std::string& rows,
              bool interlaced = false, const std::vector<std::uint32_t>& palette = {}) {
    std::FILE* f = std::fopen(p.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, f);
    png_set_IHDR(png, info, w, h, depth, colorType, interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    std::vector<png_color> colors;
    for (std::uint32_t c : palette) colors.push_back({png_byte(c >> 16), png_byte(c >> 8), png_byte(c)});
    if (!colors.empty()) png_set_PLTE(png, info, colors.data(), static_cast<int>(colors.size()));
    png_write_info(png, info);
    const std::size_t stride = rows.size() / static_cast<std::size_t>(h);
    std::vector<png_bytep> pointers;
    for (int y = 0; y < h; ++y)
        pointers.push_back(reinterpret_cast<png_bytep>(const_cast<char*>(rows.data())) + stride * y);
    png_write_image(png, pointers.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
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

// A value refused is quoted as the user typed it with what the option
// takes, and the usage is left out; a line the command cannot read (an
// unknown option, a value missing) is followed by the usage.
TEST(PrintCommandBadInput, ARefusalNamesWhatWasTypedAndWhatTheOptionTakes) {
    PrinterMachine m;
    const std::pair<std::vector<std::string>, std::string> refused[] = {
        {{"--copies", "ten"}, "bad value for --copies: ten (a whole number of copies)\n"},
        {{"--scale", "5000"}, "bad value for --scale: 5000 (1 to 1000)\n"},
        {{"--orientation", "up"}, "bad value for --orientation: up (portrait or landscape)\n"},
        {{"--duplex", "2"}, "bad value for --duplex: 2 (simplex, long or short)\n"},
        {{"--paper", "A3"},
         "bad value for --paper: A3 (A4, A5, B5, Letter, Legal, Executive or a paper number 1 to 32767)\n"},
        {{"--media", "0"}, "bad value for --media: 0 (a medium number 1 to 2147483647)\n"},
    };
    for (const auto& [options, words] : refused) {
        SCOPED_TRACE(options[0]);
        std::vector<std::string> args{"--test-page"};
        args.insert(args.end(), options.begin(), options.end());
        const PrintRun r = Print(args);
        EXPECT_EQ(r.code, 2);
        EXPECT_EQ(r.err, "zeruv-print: " + words);
        EXPECT_EQ(m.JobCount(), 0u);
    }
    const std::pair<std::vector<std::string>, std::string> malformed[] = {
        {{"--test-page", "--frobnicate"}, "unknown option --frobnicate\n"},
        {{"--test-page", "--copies"}, "option --copies needs a value\n"},
    };
    for (const auto& [args, words] : malformed) {
        SCOPED_TRACE(args.back());
        const PrintRun r = Print(args);
        EXPECT_EQ(r.code, 2);
        EXPECT_EQ(r.err, "zeruv-print: " + words + zeruv_print::kPrintUsage);
    }
}

// Each kind of image row by row as GDI gets it: gray levels where it has no
// colour (PGM levels scaled to 255), else blue, green, red; transparency
// laid on white; every PNG form libpng writes.
TEST(PrintCommandImages, RowsOfEveryKindAsGrayOrColour) {
    const auto dir = std::filesystem::temp_directory_path() / "zeruv_image_rows";
    std::filesystem::create_directories(dir);
    struct Case {
        const char* name;
        std::function<void(const std::filesystem::path&)> write;
        LONG width, height;
        bool gray;
        std::string rows; // top row first, no padding
    };
    const std::string longComment = "# " + std::string(5000, 'c') + "\n";
    const std::vector<std::uint32_t> grayPalette{0x000000, 0x808080, 0xFFFFFF};
    const std::vector<std::uint32_t> colourPalette{0xFF0000, 0x00FF00, 0x0000FF};
    const Case cases[] = {
        {"PGM", [](auto p) { WriteBytes(p, "P5 3 2 255\nabcdef"); }, 3, 2, true, "abcdef"},
        {"PGM of fifteen levels", [](auto p) { WriteBytes(p, std::string("P5\n2 2\n15\n\x00\x0f\x05\x1f", 15)); },
         2, 2, true, std::string("\x00\xff\x55\xff", 4)},
        {"PGM header past the first block", [&](auto p) { WriteBytes(p, "P5\n" + longComment + "5 1\n255\nvwxyz"); },
         5, 1, true, "vwxyz"},
        {"8-bit BMP with a gray palette",
         [&](auto p) { WriteBytes(p, platform::EncodeBmp8(2, 2, grayPalette, std::vector<std::uint8_t>{0, 1, 2, 1})); },
         2, 2, true, std::string("\x00\x80\xff\x80", 4)},
        {"8-bit BMP with colours",
         [&](auto p) { WriteBytes(p, platform::EncodeBmp8(3, 1, colourPalette, std::vector<std::uint8_t>{0, 1, 2})); },
         3, 1, false, std::string("\x00\x00\xff\x00\xff\x00\xff\x00\x00", 9)},
        {"24-bit BMP, bottom row stored first",
         [](auto p) { WriteBytes(p, platform::EncodeBmp24(1, 2, std::vector<std::uint32_t>{0x010203, 0x040506})); },
         1, 2, false, "\x03\x02\x01\x06\x05\x04"},
        {"PNG, 8-bit gray", [](auto p) { WritePng(p, 2, 1, PNG_COLOR_TYPE_GRAY, 8, "\x10\x20"); }, 2, 1, true,
         "\x10\x20"},
        {"PNG, 1-bit gray", [](auto p) { WritePng(p, 10, 1, PNG_COLOR_TYPE_GRAY, 1, "\xa0\x40"); }, 10, 1, true,
         std::string("\xff\x00\xff\x00\x00\x00\x00\x00\x00\xff", 10)},
        {"PNG, gray with alpha on white",
         [](auto p) { WritePng(p, 2, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 8, std::string("\x00\xff\x00\x00", 4)); }, 2, 1,
         true, std::string("\x00\xff", 2)},
        {"PNG, palette",
         [&](auto p) { WritePng(p, 3, 1, PNG_COLOR_TYPE_PALETTE, 8, std::string("\x02\x01\x00", 3), false, colourPalette); },
         3, 1, false, std::string("\xff\x00\x00\x00\xff\x00\x00\x00\xff", 9)},
        {"PNG, 16-bit colour",
         [](auto p) { WritePng(p, 1, 1, PNG_COLOR_TYPE_RGB, 16, "\x12\x12\x34\x34\x56\x56"); }, 1, 1, false,
         "\x56\x34\x12"},
        {"PNG, colour half transparent",
         [](auto p) { WritePng(p, 1, 1, PNG_COLOR_TYPE_RGBA, 8, std::string("\x00\x00\xff\x80", 4)); }, 1, 1, false,
         std::string("\xff\x7f\x7f", 3)},
        {"PNG, interlaced", [](auto p) { WritePng(p, 3, 3, PNG_COLOR_TYPE_GRAY, 8, "abcdefghi", true); }, 3, 3, true,
         "abcdefghi"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto path = dir / "image";
        c.write(path);
        std::string reason;
        ASSERT_TRUE(zeruv_print::CheckPageImage(path.string(), reason)) << reason;
        zeruv_print::ImageRows image;
        ASSERT_TRUE(image.Open(path.string(), reason)) << reason;
        EXPECT_EQ(image.width(), c.width);
        EXPECT_EQ(image.height(), c.height);
        EXPECT_EQ(image.gray(), c.gray);
        std::string rows;
        for (LONG y = 0; y < c.height; ++y) {
            const BYTE* row = image.Next(reason);
            ASSERT_NE(row, nullptr) << reason;
            rows.append(row, row + image.RowBytes());
        }
        EXPECT_EQ(rows, c.rows);
    }
    std::filesystem::remove_all(dir);
}

// A PNG is judged by its chunks before the job starts: a damaged or cut one
// is refused; one too large says its size, not that it is broken.
TEST(PrintCommandImages, PngRefusedByItsChunksOrItsSize) {
    const auto dir = std::filesystem::temp_directory_path() / "zeruv_png_check";
    std::filesystem::create_directories(dir);
    const auto good = dir / "good.png";
    WritePng(good, 4, 4, PNG_COLOR_TYPE_GRAY, 8, std::string(16, 'x'));
    const std::string bytes = ReadFile(good);
    std::string flipped = bytes;
    flipped[bytes.size() - 20] ^= 1; // inside the image data: its checksum no longer holds
    const auto wide = dir / "wide.png";
    WritePng(wide, 70000, 1, PNG_COLOR_TYPE_GRAY, 1, std::string(8750, '\0'));
    struct Case {
        std::string name, bytes, reason;
    } cases[] = {
        {"damaged", flipped, "the PNG image is broken"},
        {"cut", bytes.substr(0, bytes.size() - 12), "the PNG image is truncated"},
        {"too wide", ReadFile(wide), "the PNG image is 70000 x 1 pixels; images of at most 65536 pixels a side are printed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto path = dir / "image.png";
        WriteBytes(path, c.bytes);
        std::string reason;
        EXPECT_FALSE(zeruv_print::CheckPageImage(path.string(), reason));
        EXPECT_EQ(reason, c.reason);
    }
    std::filesystem::remove_all(dir);
}

// Brought to the page's size row by row and drawn in strips, an image gives
// the page one StretchDIBits of the whole image in HALFTONE mode gives:
// reduced by fractional and large factors, enlarged, and one to one, on a
// page of more than one strip.
TEST(PrintCommandImages, PageRowsGiveWhatOneStretchOfTheWholeImageGives) {
    platform_testing::RecordingDriverConfig twoStrips;
    twoStrips.page = {1024, 1100};
    PrinterMachine m(twoStrips);
    std::filesystem::path dir = platform::HostPath(u"C:\\images");
    std::filesystem::create_directories(dir);
    std::mt19937 random(78);
    struct Size {
        LONG w, h;
    } sizes[] = {{1500, 1100}, {1024, 1100}, {300, 200}, {7, 61}, {9000, 100}};
    DWORD job = 0;
    for (const Size& s : sizes) {
        SCOPED_TRACE(testing::Message() << s.w << " x " << s.h);
        std::string pixels(static_cast<std::size_t>(s.w) * s.h, '\0');
        for (char& p : pixels) p = static_cast<char>(random() % 3 == 0 ? random() : 255);
        const auto path = dir / "image.pgm";
        WriteBytes(path, "P5 " + std::to_string(s.w) + " " + std::to_string(s.h) + " 255\n" + pixels);
        ASSERT_EQ(Print({"-p", "Recorder", path.string()}).code, 0);
        const std::string printed = ReadFile(platform::HostPath(platform::SpoolFilePathOf(++job)));

        HDC dc = CreateDCW(u"WINSPOOL", u"Recorder", nullptr, nullptr);
        ASSERT_NE(dc, nullptr);
        const int pw = GetDeviceCaps(dc, HORZRES), ph = GetDeviceCaps(dc, VERTRES);
        long long tw = pw, th = static_cast<long long>(s.h) * pw / s.w;
        if (th > ph) th = ph, tw = static_cast<long long>(s.w) * ph / s.h;
        tw = std::max<long long>(tw, 1), th = std::max<long long>(th, 1);
        std::vector<BYTE> info(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD));
        BITMAPINFOHEADER h{sizeof(BITMAPINFOHEADER), s.w, -s.h, 1, 8, BI_RGB, 0, 0, 0, 256, 0};
        std::memcpy(info.data(), &h, sizeof h);
        for (int i = 0; i < 256; ++i) {
            RGBQUAD q{BYTE(i), BYTE(i), BYTE(i), 0};
            std::memcpy(info.data() + sizeof h + i * sizeof q, &q, sizeof q);
        }
        std::string rows;
        for (LONG y = 0; y < s.h; ++y)
            rows += pixels.substr(static_cast<std::size_t>(y) * s.w, s.w) + std::string((4 - s.w % 4) % 4, '\0');
        DOCINFOW doc{sizeof(DOCINFOW), u"whole", nullptr, nullptr, 0};
        ASSERT_GT(StartDocW(dc, &doc), 0);
        ASSERT_GT(StartPage(dc), 0);
        SetStretchBltMode(dc, HALFTONE);
        EXPECT_NE(StretchDIBits(dc, static_cast<int>((pw - tw) / 2), static_cast<int>((ph - th) / 2),
                                static_cast<int>(tw), static_cast<int>(th), 0, 0, s.w, s.h, rows.data(),
                                reinterpret_cast<const BITMAPINFO*>(info.data()), DIB_RGB_COLORS, SRCCOPY),
                  0);
        ASSERT_GT(EndPage(dc), 0);
        ASSERT_GT(EndDoc(dc), 0);
        DeleteDC(dc);
        EXPECT_EQ(printed, ReadFile(platform::HostPath(platform::SpoolFilePathOf(++job))));
    }
}

// The pages come in their order, each in strips of 32-bit aligned rows, and
// a file that turns bad after the check fails at its own turn, the pages
// before it whole.
TEST(PrintCommandImages, StripsComeInPageOrderAndABadImageAtItsTurn) {
    const auto dir = std::filesystem::temp_directory_path() / "zeruv_page_strips";
    std::filesystem::create_directories(dir);
    struct Page {
        std::string file, content;
        LONG x, y, width, height;
        std::string rows; // as GDI gets them, padding included
    };
    const Page pages[] = {
        {"a.pgm", "P5 6 2 255\nabcdefghijkl", 0, 2, 6, 2, std::string("abcdef\0\0ghijkl\0\0", 16)},
        {"b.bmp", "", 0, 0, 3, 6, ""},
        {"c.pgm", "P5 3 6 255\nABCDEFGHIJKLMNOPQR", 1, 0, 3, 6, std::string("ABC\0DEF\0GHI\0JKL\0MNO\0PQR\0", 24)},
        {"d.pgm", "P5\n20 20\n255\nshort", 0, 0, 0, 0, ""},
    };
    std::vector<std::string> paths;
    for (const Page& p : pages) {
        paths.push_back((dir / p.file).string());
        if (p.file == "b.bmp")
            WriteBytes(paths.back(), platform::EncodeBmp24(1, 2, std::vector<std::uint32_t>{0x010203, 0x040506}));
        else
            WriteBytes(paths.back(), p.content);
    }
    // A 6 x 6 page: the 1 x 2 colour image grows to 3 x 6, each pixel under its centre.
    const std::string bmpRows = std::string("\x03\x02\x01\x03\x02\x01\x03\x02\x01\0\0\0", 12);
    const std::string bmpLower = std::string("\x06\x05\x04\x06\x05\x04\x06\x05\x04\0\0\0", 12);
    zeruv_print::PageStrips strips(paths, 6, 6);
    for (const Page& p : pages) {
        SCOPED_TRACE(p.file);
        zeruv_print::PagePlacement place;
        std::string reason;
        if (p.file == "d.pgm") {
            EXPECT_FALSE(strips.NextPage(place, reason));
            EXPECT_EQ(reason, "the PGM image is truncated");
            continue;
        }
        ASSERT_TRUE(strips.NextPage(place, reason)) << reason;
        EXPECT_EQ(place.x, p.file == "b.bmp" ? 1 : p.x);
        EXPECT_EQ(place.y, p.y);
        EXPECT_EQ(place.bmi()->bmiHeader.biBitCount, p.file == "b.bmp" ? 24 : 8);
        std::string rows;
        zeruv_print::PageStrip strip;
        const std::size_t stride = (place.width * place.bmi()->bmiHeader.biBitCount / 8 + 3) / 4 * 4;
        while (strips.NextStrip(strip, reason)) {
            EXPECT_EQ(strip.top, static_cast<LONG>(rows.size() / stride));
            rows.append(strip.bits, strip.bits + stride * strip.rows);
            strips.Done(strip);
        }
        EXPECT_EQ(reason, "");
        EXPECT_EQ(rows, p.file == "b.bmp" ? bmpRows + bmpRows + bmpRows + bmpLower + bmpLower + bmpLower : p.rows);
    }
    std::filesystem::remove_all(dir);
}

// Peak resident memory (KB) of the print command printing `images` to the
// recording queue in a process of its own; -1 when it failed.
long PrintPeakKb(const std::vector<std::string>& images) {
    std::vector<std::string> args{"-p", "Recorder"};
    args.insert(args.end(), images.begin(), images.end());
    const pid_t pid = platform_testing::StartBuiltProgram("zeruv-print", args);
    int status = 0;
    rusage usage{};
    if (pid <= 0 || wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    return usage.ru_maxrss;
}

// A blank 8000 x 8000 PNG (a few KB; whole, it took 748 MB) prints within
// the memory a 100 x 100 one takes, give or take less than the image would
// need at one byte a pixel: it is decoded once, a row at a time, never held
// whole. A valid 40000 pixels wide one prints too.
TEST(PrintCommandImages, LargePngPrintsInTheMemoryOfASmallOne) {
    PrinterMachine m;
    const auto dir = platform::HostPath(u"C:\\images");
    std::filesystem::create_directories(dir);
    const auto small = dir / "small.png", big = dir / "big.png", wide = dir / "wide.png";
    WritePng(small, 100, 100, PNG_COLOR_TYPE_GRAY, 1, std::string(13u * 100u, '\xff'));
    WritePng(big, 8000, 8000, PNG_COLOR_TYPE_GRAY, 1, std::string(1000u * 8000u, '\xff'));
    WritePng(wide, 40000, 300, PNG_COLOR_TYPE_GRAY, 1, std::string(5000u * 300u, '\x0f'));
    const long smallKb = PrintPeakKb({small.string()});
    ASSERT_GT(smallKb, 0);
    const long bigKb = PrintPeakKb({big.string(), wide.string()});
    ASSERT_GT(bigKb, 0);
    EXPECT_LT(bigKb, smallKb + 32 * 1024) << "peak resident memory in KB";
    // Two white pages, the wide image's one line black and white.
    const std::string spool = ReadFile(platform::HostPath(platform::SpoolFilePathOf(2)));
    const std::string header = "P5\n64 64\n255\n";
    ASSERT_EQ(spool.size(), 2 * (header.size() + 64 * 64));
    EXPECT_EQ(spool.substr(header.size(), 64 * 64), std::string(64 * 64, '\xff'));
}
