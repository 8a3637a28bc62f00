#include "image_rows.h"

#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <vector>

#include "platform/bitmap_file.h"
#include "platform/bytes.h"

namespace zeruv_print {

namespace {

constexpr const char* kUnknownKind = "it is no PGM, BMP or PNG image";
// The first block of a file: its kind, and nearly always a PGM header or a
// BMP's headers and palette.
constexpr std::size_t kHeadBytes = 4096;

std::string TooLarge(const char* kind, std::uint64_t width, std::uint64_t height) {
    return std::string("the ") + kind + " image is " + std::to_string(width) + " x " + std::to_string(height) +
           " pixels; images of at most " + std::to_string(kMaxImageSide) + " pixels a side are printed";
}

enum class Kind { Pgm, Bmp, Png, Unknown };

Kind KindOf(const BYTE* head, std::size_t size) {
    if (size >= 2 && head[0] == 'P' && head[1] == '5') return Kind::Pgm;
    if (size >= 2 && head[0] == 'B' && head[1] == 'M') return Kind::Bmp;
    if (size >= 8 && std::memcmp(head, "\x89PNG\r\n\x1a\n", 8) == 0) return Kind::Png;
    return Kind::Unknown;
}

// A file opened with its size known and its first block read.
struct OpenedFile {
    std::ifstream in;
    std::uint64_t size = 0;
    std::vector<BYTE> head;

    bool Open(const std::string& path, std::string& reason) {
        in.open(path, std::ios::binary | std::ios::ate);
        if (!in) return reason = "the file cannot be opened", false;
        const std::streamoff end = in.tellg();
        if (end < 0) return reason = "the file cannot be read", false;
        size = static_cast<std::uint64_t>(end);
        return ReadHead(std::min<std::uint64_t>(size, kHeadBytes), reason);
    }
    // The first `bytes` of the file into `head`.
    bool ReadHead(std::uint64_t bytes, std::string& reason) {
        head.resize(static_cast<std::size_t>(bytes));
        in.seekg(0);
        if (!in.read(reinterpret_cast<char*>(head.data()), static_cast<std::streamsize>(head.size())))
            return reason = "the file cannot be read", false;
        return true;
    }
    bool ReadAt(std::uint64_t at, BYTE* out, std::size_t bytes) {
        in.seekg(static_cast<std::streamoff>(at));
        return static_cast<bool>(in.read(reinterpret_cast<char*>(out), static_cast<std::streamsize>(bytes)));
    }
};

// ---- PGM: binary ("P5") header fields separated by white space and
// comments, one white-space byte, then the rows of one byte each.

constexpr std::uint64_t kMostPgmHeader = std::uint64_t{1} << 20;

struct PgmHeader {
    LONG width = 0, height = 0;
    long maxval = 0;
    std::size_t at = 0; // where the pixels start
};

bool ReadPgmHeader(const std::vector<BYTE>& file, PgmHeader& h, std::string& reason) {
    const std::size_t size = file.size();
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
        for (field = 0; at < size && std::isdigit(file[at]) && field <= kMaxImageSide; ++at)
            field = field * 10 + (file[at] - '0');
    }
    if (at >= size || !std::isspace(file[at]) || fields[0] <= 0 || fields[1] <= 0)
        return reason = "its PGM header is broken", false;
    if (fields[0] > kMaxImageSide || fields[1] > kMaxImageSide)
        return reason = TooLarge("PGM", static_cast<std::uint64_t>(fields[0]), static_cast<std::uint64_t>(fields[1])),
               false;
    h.width = fields[0];
    h.height = fields[1];
    h.maxval = fields[2];
    if (h.maxval <= 0 || h.maxval > 255)
        return reason = "only PGM images with up to 255 gray levels are supported", false;
    h.at = at + 1;
    return true;
}

// The header, from the first block or, when comments push it further, from
// up to kMostPgmHeader bytes; and the pixels must all be there.
bool PgmHeaderOf(OpenedFile& file, PgmHeader& h, std::string& reason) {
    if (!ReadPgmHeader(file.head, h, reason) &&
        (file.head.size() == file.size || !file.ReadHead(std::min(file.size, kMostPgmHeader), reason) ||
         !ReadPgmHeader(file.head, h, reason)))
        return false;
    if (file.size - h.at < static_cast<std::uint64_t>(h.width) * static_cast<std::uint64_t>(h.height))
        return reason = "the PGM image is truncated", false;
    return true;
}

// ---- PNG: its chunks, each with its length, type and checksum.

std::uint32_t BigEndian(const BYTE* p) {
    return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
           static_cast<std::uint32_t>(p[2]) << 8 | p[3];
}

constexpr const char* kBrokenPng = "the PNG image is broken";

// The first chunk must be the header: the image's size, refused past the
// largest side.
bool CheckPngSize(const OpenedFile& file, std::string& reason) {
    const BYTE* p = file.head.data();
    if (file.head.size() < 8 + 8 + 13 || BigEndian(p + 8) != 13 || std::memcmp(p + 12, "IHDR", 4) != 0)
        return reason = kBrokenPng, false;
    const std::uint32_t w = BigEndian(p + 16), h = BigEndian(p + 20);
    if (w == 0 || h == 0 || w > 0x7FFFFFFFu || h > 0x7FFFFFFFu) return reason = kBrokenPng, false;
    if (w > static_cast<std::uint32_t>(kMaxImageSide) || h > static_cast<std::uint32_t>(kMaxImageSide))
        return reason = TooLarge("PNG", w, h), false;
    return true;
}

// Walks the chunks: the header first and sound, image data, the end chunk
// last, every checksum right. The pixels are not decoded.
bool CheckPngChunks(OpenedFile& file, std::string& reason) {
    std::uint64_t at = 8;
    bool header = false, data = false;
    std::vector<BYTE> chunk;
    for (;;) {
        BYTE lengthAndType[8];
        if (file.size - at < 12 || !file.ReadAt(at, lengthAndType, 8)) return reason = "the PNG image is truncated", false;
        const std::uint32_t length = BigEndian(lengthAndType);
        if (length > 0x7FFFFFFFu) return reason = kBrokenPng, false;
        if (file.size - at - 12 < length) return reason = "the PNG image is truncated", false;
        // Read in blocks: image data chunks may be large.
        uLong crc = crc32(0, lengthAndType + 4, 4);
        std::uint64_t left = length, from = at + 8;
        chunk.resize(std::min<std::uint64_t>(length, 1 << 16) + 4);
        while (left > 0) {
            const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(left, chunk.size() - 4));
            if (!file.ReadAt(from, chunk.data(), n)) return reason = "the file cannot be read", false;
            crc = crc32(crc, chunk.data(), static_cast<uInt>(n));
            from += n;
            left -= n;
        }
        BYTE stored[4];
        if (!file.ReadAt(from, stored, 4) || BigEndian(stored) != static_cast<std::uint32_t>(crc))
            return reason = kBrokenPng, false;
        const std::string type(reinterpret_cast<const char*>(lengthAndType + 4), 4);
        if (!header) {
            if (!CheckPngSize(file, reason)) return false;
            header = true;
        } else if (type == "IDAT") {
            data = true;
        } else if (type == "IEND") {
            if (!data) return reason = kBrokenPng, false;
            return true;
        }
        at = from + 4;
    }
}

} // namespace

// Reads one kind of image row by row.
class ImageRows::Reader {
public:
    virtual ~Reader() = default;
    LONG width = 0, height = 0;
    bool gray = true;
    // The next row, kept until the next call; null with the reason.
    virtual const BYTE* Next(std::string& reason) = 0;
};

namespace {

// Rows are read many at a time, straight into a block of them.
constexpr std::size_t kPgmBlockBytes = std::size_t{1} << 19;

class PgmReader : public ImageRows::Reader {
public:
    bool Open(OpenedFile& file, std::string& reason) {
        PgmHeader h;
        if (!PgmHeaderOf(file, h, reason)) return false;
        width = h.width;
        height = h.height;
        for (int v = 0; v < 256; ++v) level_[v] = static_cast<BYTE>(std::min<long>(v, h.maxval) * 255 / h.maxval);
        scaled_ = h.maxval != 255;
        blockRows_ = static_cast<LONG>(std::max<std::size_t>(1, kPgmBlockBytes / static_cast<std::size_t>(width)));
        in_ = std::move(file.in);
        in_.seekg(static_cast<std::streamoff>(h.at));
        return true;
    }
    const BYTE* Next(std::string& reason) override {
        const std::size_t w = static_cast<std::size_t>(width);
        if (next_ == inBlock_) {
            const LONG rows = std::min(blockRows_, height - read_);
            const std::size_t bytes = w * static_cast<std::size_t>(rows);
            if (!block_) block_.reset(new BYTE[w * static_cast<std::size_t>(blockRows_)]);
            if (rows <= 0 || !in_.read(reinterpret_cast<char*>(block_.get()), static_cast<std::streamsize>(bytes)))
                return reason = "the PGM image is truncated", nullptr;
            if (scaled_)
                for (std::size_t i = 0; i < bytes; ++i) block_[i] = level_[block_[i]];
            read_ += rows;
            inBlock_ = rows;
            next_ = 0;
        }
        return block_.get() + w * static_cast<std::size_t>(next_++);
    }

private:
    std::ifstream in_;
    BYTE level_[256];
    bool scaled_ = false;
    LONG blockRows_ = 1;
    std::unique_ptr<BYTE[]> block_; // read over whole, so left as it is
    LONG read_ = 0, inBlock_ = 0, next_ = 0;
};

class BmpReader : public ImageRows::Reader {
public:
    bool Open(OpenedFile& file, std::string& reason) {
        DWORD error = 0;
        if (!platform::DecodeBmpLayout(file.head, file.size, layout_, error))
            return reason = error == ERROR_NOT_SUPPORTED ? "compressed BMP images are not supported"
                                                         : "the BMP image is broken",
                   false;
        if (layout_.width > kMaxImageSide || layout_.height > kMaxImageSide)
            return reason = TooLarge("BMP", static_cast<std::uint64_t>(layout_.width),
                                     static_cast<std::uint64_t>(layout_.height)),
                   false;
        width = layout_.width;
        height = layout_.height;
        gray = layout_.bitsPerPixel <= 8 &&
               std::all_of(layout_.palette.begin(), layout_.palette.end(),
                           [](const platform::PaletteColor& c) { return c.red == c.green && c.green == c.blue; });
        stored_.resize(layout_.stride);
        decoded_.resize(layout_.stride);
        row_.resize(static_cast<std::size_t>(width) * (gray ? 1 : 3));
        file_ = std::move(file);
        return true;
    }
    const BYTE* Next(std::string& reason) override {
        const std::uint64_t at = layout_.pixelsAt + std::uint64_t{layout_.stride} * layout_.StoredRow(y_++);
        if (!file_.ReadAt(at, stored_.data(), stored_.size())) return reason = "the BMP image is truncated", nullptr;
        BYTE* row = row_.data();
        platform::DecodeBmpRow(layout_, stored_.data(), decoded_.data());
        const BYTE* in = decoded_.data();
        const WORD bits = layout_.bitsPerPixel;
        // Decoded 24-bit rows are the blue, green, red the page takes.
        if (bits == 24) return in;
        if (bits == 32) {
            for (LONG x = 0; x < width; ++x) std::memcpy(row + 3 * x, in + 4 * static_cast<std::size_t>(x), 3);
            return row;
        }
        for (LONG x = 0; x < width; ++x) {
            const unsigned shift = 8 - bits - (x * bits) % 8;
            const platform::PaletteColor& c = layout_.palette[(in[x * bits / 8] >> shift) & ((1u << bits) - 1)];
            if (gray) {
                row[x] = c.blue;
            } else {
                row[3 * x] = c.blue;
                row[3 * x + 1] = c.green;
                row[3 * x + 2] = c.red;
            }
        }
        return row;
    }

private:
    OpenedFile file_;
    platform::BmpLayout layout_;
    std::vector<BYTE> stored_, decoded_, row_;
    LONG y_ = 0;
};

// A colour over white by its opacity.
inline BYTE OnWhite(unsigned value, unsigned alpha) { return static_cast<BYTE>((value * alpha + 255 * (255 - alpha) + 127) / 255); }

// Interlaced images come in passes over the whole image: they are decoded
// whole, up to this many bytes of pixels.
constexpr std::size_t kMostInterlacedBytes = std::size_t{64} << 20;

// libpng reports errors by a long jump: the steps that may fail run in
// functions that hold nothing to be destroyed, and the message is kept.
class PngReader : public ImageRows::Reader {
public:
    ~PngReader() override {
        png_destroy_read_struct(&png_, &info_, nullptr);
        if (file_) std::fclose(file_);
    }
    bool Open(const std::string& path, std::string& reason) {
        file_ = std::fopen(path.c_str(), "rb");
        if (!file_) return reason = "the file cannot be opened", false;
        png_ = png_create_read_struct(PNG_LIBPNG_VER_STRING, this, OnError, OnWarning);
        info_ = png_ ? png_create_info_struct(png_) : nullptr;
        if (!info_) return reason = "there is not enough memory to read the PNG image", false;
        if (!ReadHeader()) return reason = Reason(), false;
        width = static_cast<LONG>(png_get_image_width(png_, info_));
        height = static_cast<LONG>(png_get_image_height(png_, info_));
        channels_ = png_get_channels(png_, info_);
        gray = channels_ <= 2;
        raw_.resize(static_cast<std::size_t>(width) * channels_);
        if (interlaced_) {
            if (raw_.size() * static_cast<std::size_t>(height) > kMostInterlacedBytes)
                return reason = "interlaced PNG images of more than " + std::to_string(kMostInterlacedBytes >> 20) +
                                " MB of pixels are not supported",
                       false;
            whole_.resize(raw_.size() * static_cast<std::size_t>(height));
            if (!ReadWhole()) return reason = Reason(), false;
        }
        return true;
    }
    const BYTE* Next(std::string& reason) override {
        const BYTE* in = raw_.data();
        if (interlaced_) {
            in = whole_.data() + raw_.size() * static_cast<std::size_t>(y_++);
        } else if (!ReadRow()) {
            return reason = Reason(), nullptr;
        }
        // Opaque rows are the DIB's as they are: libpng gives blue first.
        if (channels_ == 1 || channels_ == 3) return in;
        const int colours = channels_ - 1;
        row_.resize(static_cast<std::size_t>(width) * colours);
        for (LONG x = 0; x < width; ++x) {
            const BYTE* p = in + static_cast<std::size_t>(x) * channels_;
            for (int c = 0; c < colours; ++c) row_[colours * x + c] = OnWhite(p[c], p[colours]);
        }
        return row_.data();
    }

private:
    static void OnError(png_structp png, png_const_charp message) {
        static_cast<PngReader*>(png_get_error_ptr(png))->SetMessage(message);
        png_longjmp(png, 1);
    }
    static void OnWarning(png_structp, png_const_charp) {}
    void SetMessage(const char* message) { std::snprintf(message_, sizeof message_, "%s", message); }
    std::string Reason() const {
        return std::strstr(message_, "memory") ? "there is not enough memory to read the PNG image"
                                               : std::string(kBrokenPng) + " (" + message_ + ")";
    }

    bool ReadHeader() {
        if (setjmp(png_jmpbuf(png_))) return false;
        png_init_io(png_, file_);
        png_set_user_limits(png_, kMaxImageSide, kMaxImageSide);
        png_read_info(png_, info_);
        // Palettes, low bit depths and transparency keys become plain 8-bit
        // channels; 16-bit ones are rounded to 8.
        png_set_expand(png_);
        png_set_scale_16(png_);
        png_set_bgr(png_);
        interlaced_ = png_get_interlace_type(png_, info_) != PNG_INTERLACE_NONE;
        if (interlaced_) png_set_interlace_handling(png_);
        png_read_update_info(png_, info_);
        return true;
    }
    bool ReadRow() {
        if (setjmp(png_jmpbuf(png_))) return false;
        png_read_row(png_, raw_.data(), nullptr);
        return true;
    }
    bool ReadWhole() {
        std::vector<png_bytep> rows(static_cast<std::size_t>(height));
        for (LONG y = 0; y < height; ++y) rows[y] = whole_.data() + raw_.size() * static_cast<std::size_t>(y);
        return ReadImage(rows.data());
    }
    bool ReadImage(png_bytepp rows) {
        if (setjmp(png_jmpbuf(png_))) return false;
        png_read_image(png_, rows);
        return true;
    }

    std::FILE* file_ = nullptr;
    png_structp png_ = nullptr;
    png_infop info_ = nullptr;
    char message_[200] = "";
    int channels_ = 1;
    bool interlaced_ = false;
    std::vector<BYTE> raw_, whole_, row_;
    LONG y_ = 0;
};

} // namespace

ImageRows::ImageRows() = default;
ImageRows::~ImageRows() = default;

LONG ImageRows::width() const { return reader_ ? reader_->width : 0; }
LONG ImageRows::height() const { return reader_ ? reader_->height : 0; }
bool ImageRows::gray() const { return !reader_ || reader_->gray; }

bool ImageRows::Open(const std::string& path, std::string& reason) {
    reader_.reset();
    OpenedFile file;
    if (!file.Open(path, reason)) return false;
    switch (KindOf(file.head.data(), file.head.size())) {
    case Kind::Pgm: {
        auto pgm = std::make_unique<PgmReader>();
        if (!pgm->Open(file, reason)) return false;
        reader_ = std::move(pgm);
        return true;
    }
    case Kind::Bmp: {
        auto bmp = std::make_unique<BmpReader>();
        if (!bmp->Open(file, reason)) return false;
        reader_ = std::move(bmp);
        return true;
    }
    case Kind::Png: {
        // Its size is checked first, so that a large image is refused by
        // its size, not by the decoder's own limits.
        if (!CheckPngSize(file, reason)) return false;
        auto png = std::make_unique<PngReader>();
        if (!png->Open(path, reason)) return false;
        reader_ = std::move(png);
        return true;
    }
    case Kind::Unknown: break;
    }
    reason = kUnknownKind;
    return false;
}

const BYTE* ImageRows::Next(std::string& reason) {
    if (!reader_) return reason = "there is no image", nullptr;
    return reader_->Next(reason);
}

bool CheckPageImage(const std::string& path, std::string& reason) {
    OpenedFile file;
    if (!file.Open(path, reason)) return false;
    switch (KindOf(file.head.data(), file.head.size())) {
    case Kind::Pgm: {
        PgmHeader h;
        return PgmHeaderOf(file, h, reason);
    }
    case Kind::Bmp: return BmpReader().Open(file, reason);
    case Kind::Png: return CheckPngChunks(file, reason);
    case Kind::Unknown: break;
    }
    reason = kUnknownKind;
    return false;
}

} // namespace zeruv_print
