#include "print_images.h"

#include <cairo.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <system_error>

#include "platform/bitmap_file.h"

namespace zeruv_print {
namespace {

constexpr std::size_t kMaxFileBytes = 512u << 20;
constexpr LONG kMaxSide = 65536;

void SetHeader(PageImage& image, LONG width, LONG height, WORD bits, const std::vector<RGBQUAD>& colors) {
    image.width = width;
    image.height = height;
    image.info.assign(sizeof(BITMAPINFOHEADER) + colors.size() * sizeof(RGBQUAD), 0);
    BITMAPINFOHEADER h{sizeof(BITMAPINFOHEADER), width, -height, 1, bits, BI_RGB, 0, 0, 0,
                       static_cast<DWORD>(colors.size()), 0};
    std::memcpy(image.info.data(), &h, sizeof h);
    if (!colors.empty())
        std::memcpy(image.info.data() + sizeof h, colors.data(), colors.size() * sizeof(RGBQUAD));
}

DWORD Stride(LONG width, WORD bits) { return static_cast<DWORD>((width * bits + 31) / 32 * 4); }

// Binary PGM ("P5"): header fields separated by white space and comments,
// one white-space byte, then the rows of one byte each. The header is
// checked against the file's size; where the pixels start goes to `at`.
struct PgmHeader {
    LONG width = 0, height = 0;
    long maxval = 0;
    std::size_t at = 0;
};

bool ReadPgmHeader(const BYTE* file, std::size_t size, PgmHeader& h, std::string& reason) {
    std::size_t at = 2;
    long fields[3] = {};
    for (long& field : fields) {
        while (at < size && (std::isspace(file[at]) || file[at] == '#')) {
            if (file[at] == '#')
                while (at < size && file[at] != '\n') ++at;
            else
                ++at;
        }
        if (at >= size || !std::isdigit(file[at])) return reason = "its PGM header is broken", false;
        for (field = 0; at < size && std::isdigit(file[at]) && field <= kMaxSide; ++at)
            field = field * 10 + (file[at] - '0');
    }
    h.width = fields[0];
    h.height = fields[1];
    h.maxval = fields[2];
    if (h.width <= 0 || h.height <= 0 || h.width > kMaxSide || h.height > kMaxSide || at >= size ||
        !std::isspace(file[at]))
        return reason = "its PGM header is broken", false;
    if (h.maxval <= 0 || h.maxval > 255)
        return reason = "only PGM images with up to 255 gray levels are supported", false;
    h.at = at + 1;
    return true;
}

bool PgmComplete(const PgmHeader& h, std::size_t size, std::string& reason) {
    if (size - h.at < static_cast<std::size_t>(h.width) * h.height) return reason = "the PGM image is truncated", false;
    return true;
}

// The pixels read from `in` straight into the image's rows: one read of the
// packed rows, then each moved to its aligned place (last row first, since a
// row only moves towards the end).
bool ReadPgmRows(std::ifstream& in, const PgmHeader& h, PageImage& image, std::string& reason) {
    std::vector<RGBQUAD> gray(256);
    for (int i = 0; i < 256; ++i) gray[i] = {BYTE(i), BYTE(i), BYTE(i), 0};
    SetHeader(image, h.width, h.height, 8, gray);
    const std::size_t width = static_cast<std::size_t>(h.width), stride = Stride(h.width, 8);
    image.bits.clear(); // a larger page then needs no copy of the last one
    image.bits.resize(stride * static_cast<std::size_t>(h.height));
    BYTE* bits = image.bits.data();
    in.seekg(static_cast<std::streamoff>(h.at));
    if (!in.read(reinterpret_cast<char*>(bits), static_cast<std::streamsize>(width * h.height)))
        return reason = "the file cannot be read", false;
    BYTE level[256];
    for (int v = 0; v < 256; ++v) level[v] = static_cast<BYTE>(std::min<long>(v, h.maxval) * 255 / h.maxval);
    for (LONG y = h.height - 1; y >= 0; --y) {
        BYTE* row = bits + static_cast<std::size_t>(y) * stride;
        if (stride != width) {
            std::memmove(row, bits + static_cast<std::size_t>(y) * width, width);
            std::memset(row + width, 0, stride - width);
        }
        if (h.maxval != 255)
            for (std::size_t x = 0; x < width; ++x) row[x] = level[row[x]];
    }
    return true;
}

bool ReadBmp(const std::vector<BYTE>& file, PageImage& image, std::string& reason) {
    platform::DecodedBitmap bm;
    DWORD error = 0;
    if (!platform::DecodeBmpFile(file, bm, error))
        return reason = error == ERROR_NOT_SUPPORTED ? "compressed BMP images are not supported"
                                                     : "the BMP image is broken",
               false;
    std::vector<RGBQUAD> colors;
    for (const auto& c : bm.palette) colors.push_back({c.blue, c.green, c.red, 0});
    SetHeader(image, bm.width, bm.height, bm.bitsPerPixel, colors);
    image.bits.assign(bm.rows.begin(), bm.rows.end());
    return true;
}

// PNG through Cairo, laid on white (for transparency) as 24-bit rows.
bool ReadPng(const std::string& path, PageImage& image, std::string& reason) {
    cairo_surface_t* png = cairo_image_surface_create_from_png(path.c_str());
    bool ok = cairo_surface_status(png) == CAIRO_STATUS_SUCCESS;
    LONG width = ok ? cairo_image_surface_get_width(png) : 0, height = ok ? cairo_image_surface_get_height(png) : 0;
    ok = ok && width > 0 && height > 0 && width <= kMaxSide && height <= kMaxSide;
    cairo_surface_t* flat = ok ? cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height) : nullptr;
    if (flat && cairo_surface_status(flat) == CAIRO_STATUS_SUCCESS) {
        cairo_t* cr = cairo_create(flat);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
        cairo_set_source_surface(cr, png, 0, 0);
        cairo_paint(cr);
        cairo_destroy(cr);
        cairo_surface_flush(flat);
        SetHeader(image, width, height, 24, {});
        const std::size_t stride = Stride(width, 24), used = static_cast<std::size_t>(width) * 3;
        image.bits.clear();
        image.bits.resize(stride * static_cast<std::size_t>(height));
        const BYTE* data = cairo_image_surface_get_data(flat);
        int from = cairo_image_surface_get_stride(flat);
        for (LONG y = 0; y < height; ++y) {
            BYTE* row = &image.bits[y * stride];
            for (LONG x = 0; x < width; ++x) {
                std::uint32_t px;
                std::memcpy(&px, data + y * from + x * 4, 4);
                BYTE* to = row + x * 3;
                to[0] = px & 0xFF;
                to[1] = (px >> 8) & 0xFF;
                to[2] = (px >> 16) & 0xFF;
            }
            std::memset(row + used, 0, stride - used);
        }
    } else {
        ok = false;
    }
    if (flat) cairo_surface_destroy(flat);
    cairo_surface_destroy(png);
    if (!ok) reason = "the PNG image is broken";
    return ok;
}

enum class Kind { Pgm, Bmp, Png, Unknown };

Kind KindOf(const BYTE* head, std::size_t size) {
    if (size >= 2 && head[0] == 'P' && head[1] == '5') return Kind::Pgm;
    if (size >= 2 && head[0] == 'B' && head[1] == 'M') return Kind::Bmp;
    if (size >= 8 && std::memcmp(head, "\x89PNG\r\n\x1a\n", 8) == 0) return Kind::Png;
    return Kind::Unknown;
}

constexpr const char* kUnknownKind = "it is no PGM, BMP or PNG image";

// A page image file opened with its first block read: enough to tell its
// kind and, nearly always, to hold a PGM header.
struct ImageFile {
    std::ifstream in;
    std::size_t size = 0;
    BYTE head[4096];
    std::size_t got = 0;

    // False with a reason when it cannot be read or is too large.
    bool Open(const std::string& path, std::string& reason) {
        in.open(path, std::ios::binary | std::ios::ate);
        if (!in) return reason = "the file cannot be opened", false;
        const std::streamoff end = in.tellg();
        if (end < 0) return reason = "the file cannot be read", false;
        if (static_cast<std::uintmax_t>(end) > kMaxFileBytes) return reason = "the file is too large", false;
        size = static_cast<std::size_t>(end);
        in.seekg(0);
        in.read(reinterpret_cast<char*>(head), sizeof head);
        got = static_cast<std::size_t>(in.gcount());
        in.clear();
        return true;
    }
    Kind kind() const { return KindOf(head, got); }

    // The whole file, for the kinds that are decoded from memory and a PGM
    // header that its comments push beyond the first block.
    bool ReadAll(std::vector<BYTE>& file, std::string& reason) {
        file.resize(size);
        in.seekg(0);
        if (!in.read(reinterpret_cast<char*>(file.data()), static_cast<std::streamsize>(size)))
            return reason = "the file cannot be read", false;
        return true;
    }

    bool PgmHeaderOf(PgmHeader& h, std::string& reason) {
        if (ReadPgmHeader(head, got, h, reason)) return PgmComplete(h, size, reason);
        if (got < sizeof head) return false;
        std::vector<BYTE> file;
        return ReadAll(file, reason) && ReadPgmHeader(file.data(), file.size(), h, reason) &&
               PgmComplete(h, size, reason);
    }
};

} // namespace

bool ReadPageImage(const std::string& path, PageImage& image, std::string& reason) {
    ImageFile file;
    if (!file.Open(path, reason)) return false;
    switch (file.kind()) {
    case Kind::Pgm: {
        PgmHeader h;
        return file.PgmHeaderOf(h, reason) && ReadPgmRows(file.in, h, image, reason);
    }
    case Kind::Bmp: {
        std::vector<BYTE> bytes;
        return file.ReadAll(bytes, reason) && ReadBmp(bytes, image, reason);
    }
    case Kind::Png: return ReadPng(path, image, reason);
    case Kind::Unknown: break;
    }
    reason = kUnknownKind;
    return false;
}

bool CheckPageImage(const std::string& path, std::string& reason) {
    ImageFile file;
    if (!file.Open(path, reason)) return false;
    switch (file.kind()) {
    case Kind::Pgm: {
        // Its pixels need only be there.
        PgmHeader h;
        return file.PgmHeaderOf(h, reason);
    }
    case Kind::Bmp:
    case Kind::Png: {
        // Compressed kinds are only known sound once decoded.
        PageImage image;
        return ReadPageImage(path, image, reason);
    }
    case Kind::Unknown: break;
    }
    reason = kUnknownKind;
    return false;
}

PageImageReader::~PageImageReader() {
    if (reading_.joinable()) reading_.join();
}

void PageImageReader::ReadAhead() { aheadOk_ = ReadPageImage(paths_[next_], ahead_, aheadReason_); }

bool PageImageReader::Next(PageImage& image, std::string& reason) {
    if (next_ >= paths_.size()) return reason = "there is no further image", false;
    if (reading_.joinable())
        reading_.join();
    else
        ReadAhead();
    std::swap(image, ahead_);
    reason = aheadReason_;
    const bool ok = aheadOk_;
    if (ok && ++next_ < paths_.size()) {
        try {
            reading_ = std::thread([this] { ReadAhead(); });
        } catch (const std::system_error&) {
            // Read when it is asked for.
        }
    }
    return ok;
}

} // namespace zeruv_print
