#include "core/page_buffers.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <thread>
#include <vector>

#include "core/page_output.h"
#include "core/pdev.h"
#include "core/run_parts.h"
#include "platform/clock.h"
#include "trace/driver_trace.h"

#if defined(__linux__)
#include <sys/mman.h>
#endif

#if defined(__SSE2__)
#include <emmintrin.h>
#include <xmmintrin.h>
#endif

namespace {

constexpr int kAllocAttempts = 30;
constexpr DWORD kAllocRetryMs = 100;
constexpr std::size_t kHugePage = std::size_t{2} << 20;
// Blocks of kBlock x kBlock bytes are transposed in registers, kPanel x
// kPanel tiles of them in local copies, in bands of kPanel source columns;
// the band's edges go by kTile x kTile tiles (a cache line wide). Big tiles
// give each target line long runs to write, which memory takes far better.
constexpr std::ptrdiff_t kBlock = 16;
constexpr std::ptrdiff_t kTile = 64;
constexpr std::ptrdiff_t kPanel = 256;

// A page this large is turned by several threads: one thread's scattered
// reads and writes leave most of the memory bandwidth unused.
constexpr std::size_t kParallelBytes = std::size_t{4} << 20;
constexpr unsigned kMaxTurnThreads = 4;

// The big tile's two local copies: too large for the stack of every thread.
struct PanelCopies {
    alignas(64) BYTE in[kPanel * kPanel];
    alignas(64) BYTE out[kPanel * kPanel];
};

// The turned image is built in a block kept for the thread's next turn (a
// document's pages are all one size): a fresh page-sized block each time
// costs more in page faults than the turn itself. Cache-line aligned for the
// streaming stores.
class RotateScratch {
public:
    ~RotateScratch() { Release(); }
    BYTE* Get(std::size_t bytes) {
        if (bytes > bytes_) {
            Release();
            block_ = static_cast<BYTE*>(std::aligned_alloc(kTile, (bytes + kTile - 1) / kTile * kTile));
            bytes_ = block_ ? bytes : 0;
        }
        return block_;
    }
    void Release() {
        std::free(block_);
        block_ = nullptr;
        bytes_ = 0;
    }

private:
    BYTE* block_ = nullptr;
    std::size_t bytes_ = 0;
};
thread_local RotateScratch tRotateScratch;

// dst line j gets src column j: rows x cols source bytes, cols x rows target
// bytes. Strides may be negative, which is how the turns reverse lines.
void TransposeBlock(const BYTE* src, std::ptrdiff_t srcStride, BYTE* dst, std::ptrdiff_t dstStride,
                    std::ptrdiff_t rows, std::ptrdiff_t cols) {
#if defined(__SSE2__)
    if (rows == kBlock && cols == kBlock) {
        __m128i r[16];
#pragma GCC unroll 16
        for (int i = 0; i < 16; ++i) {
            r[i] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i * srcStride));
        }
        // Four rounds of interleaving line i with line i + 8 transpose the block.
#pragma GCC unroll 4
        for (int round = 0; round < 4; ++round) {
            __m128i t[16];
#pragma GCC unroll 8
            for (int i = 0; i < 8; ++i) {
                t[2 * i] = _mm_unpacklo_epi8(r[i], r[i + 8]);
                t[2 * i + 1] = _mm_unpackhi_epi8(r[i], r[i + 8]);
            }
#pragma GCC unroll 16
            for (int i = 0; i < 16; ++i) {
                r[i] = t[i];
            }
        }
#pragma GCC unroll 16
        for (int j = 0; j < 16; ++j) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + j * dstStride), r[j]);
        }
        return;
    }
#endif
    for (std::ptrdiff_t j = 0; j < cols; ++j) {
        for (std::ptrdiff_t i = 0; i < rows; ++i) {
            dst[j * dstStride + i] = src[i * srcStride + j];
        }
    }
}

// Where the lines of a turn go: line `first` of the turned image at `dst`,
// each next one `stride` bytes further.
struct TurnTarget {
    BYTE* dst;
    std::ptrdiff_t stride;
    std::ptrdiff_t first;
    BYTE* Line(std::ptrdiff_t line) const { return dst + (line - first) * stride; }
};

// The part y0..y1 x x0..x1 of w x h src turned into the lines of the h x w
// turned image that it makes.
void RotateRegion(const BYTE* src, const TurnTarget& to, std::ptrdiff_t w, std::ptrdiff_t h, std::ptrdiff_t y0,
                  std::ptrdiff_t y1, std::ptrdiff_t x0, std::ptrdiff_t x1, bool clockwise) {
    for (std::ptrdiff_t y = y0; y < y1; y += kBlock) {
        const std::ptrdiff_t rows = std::min(kBlock, y1 - y);
        for (std::ptrdiff_t x = x0; x < x1; x += kBlock) {
            const std::ptrdiff_t cols = std::min(kBlock, x1 - x);
            if (clockwise) {
                // Target line x is source column x read from the bottom up.
                TransposeBlock(src + (y + rows - 1) * w + x, -w, to.Line(x) + (h - y - rows), to.stride, rows, cols);
            } else {
                // Target line w-1-x is source column x read from the top down.
                TransposeBlock(src + y * w + x, w, to.Line(w - 1 - x) + y, -to.stride, rows, cols);
            }
        }
    }
}

// A T x T tile at ty, tx of w x h src turned into h x w dst, through two
// local copies (in, out: T * T bytes each): page lines a power of two apart share cache sets,
// so reading or writing many of them at once would evict them.
template <std::ptrdiff_t T>
void RotateTile(const BYTE* src, const TurnTarget& to, std::ptrdiff_t w, std::ptrdiff_t h, std::ptrdiff_t ty,
                std::ptrdiff_t tx, bool clockwise, BYTE* in, BYTE* out) {
    for (std::ptrdiff_t r = 0; r < T; ++r) {
        const BYTE* line = src + (ty + r) * w + tx;
#if defined(__SSE2__)
        // The next tile down the band; too many lines for the hardware to follow.
        if (ty + T + r < h) {
            for (std::ptrdiff_t c = 0; c < T; c += kTile) {
                _mm_prefetch(reinterpret_cast<const char*>(line + T * w + c), _MM_HINT_T0);
            }
        }
#endif
        std::memcpy(in + r * T, line, T);
    }
    RotateRegion(in, TurnTarget{out, T, 0}, T, T, 0, T, 0, T, clockwise);
    // The turned tile covers target lines from `line` on, from column `column`.
    const std::ptrdiff_t line = clockwise ? tx : w - tx - T;
    const std::ptrdiff_t column = clockwise ? h - ty - T : ty;
    BYTE* target = to.Line(line) + column;
#if defined(__SSE2__)
    // Whole target lines are written past the cache, without reading them first.
    if (to.stride % 16 == 0 && reinterpret_cast<std::uintptr_t>(target) % 16 == 0) {
        for (std::ptrdiff_t r = 0; r < T; ++r) {
            for (std::ptrdiff_t c = 0; c < T; c += 16) {
                _mm_stream_si128(reinterpret_cast<__m128i*>(target + r * to.stride + c),
                                 _mm_load_si128(reinterpret_cast<const __m128i*>(out + r * T + c)));
            }
        }
        return;
    }
#endif
    for (std::ptrdiff_t r = 0; r < T; ++r) {
        std::memcpy(target + r * to.stride, out + r * T, T);
    }
}

// Turns source columns [xBegin, xEnd) of w x h src into the matching lines
// of the turned image (another buffer). The source is taken in bands kPanel
// columns wide, top to bottom: the kPanel target lines of a band are then
// filled left to right, whole cache lines at a time, and their memory pages
// stay within the address translation cache.
void RotateInto(const BYTE* src, const TurnTarget& to, std::ptrdiff_t w, std::ptrdiff_t h, bool clockwise,
                std::ptrdiff_t xBegin, std::ptrdiff_t xEnd) {
    static thread_local std::unique_ptr<PanelCopies> tCopies;
    if (!tCopies && w >= kPanel && h >= kPanel) {
        tCopies.reset(new (std::nothrow) PanelCopies);  // none: the small tiles do it all
    }
    alignas(64) BYTE in[kTile * kTile];
    alignas(64) BYTE out[kTile * kTile];
    for (std::ptrdiff_t px = xBegin; px < xEnd; px += kPanel) {
        const std::ptrdiff_t pxEnd = std::min(xEnd, px + kPanel);
        std::ptrdiff_t ty = 0;
        if (pxEnd - px == kPanel && tCopies) {
            for (; ty + kPanel <= h; ty += kPanel) {
                RotateTile<kPanel>(src, to, w, h, ty, px, clockwise, tCopies->in, tCopies->out);
            }
        }
        for (; ty < h; ty += kTile) {
            const std::ptrdiff_t tyEnd = std::min(h, ty + kTile);
            for (std::ptrdiff_t tx = px; tx < pxEnd; tx += kTile) {
                const std::ptrdiff_t txEnd = std::min(pxEnd, tx + kTile);
                if (tyEnd - ty == kTile && txEnd - tx == kTile) {
                    RotateTile<kTile>(src, to, w, h, ty, tx, clockwise, in, out);
                } else {
                    RotateRegion(src, to, w, h, ty, tyEnd, tx, txEnd, clockwise);
                }
            }
        }
    }
#if defined(__SSE2__)
    _mm_sfence();
#endif
}

// A failed allocation is retried up to kAllocAttempts times.
template <class Alloc>
BYTE* AllocWithRetry(const Alloc& alloc) {
    for (int attempt = 1;; ++attempt) {
        if (void* block = alloc()) {
            return static_cast<BYTE*>(block);
        }
        if (attempt == kAllocAttempts) {
            return nullptr;
        }
        Sleep(kAllocRetryMs);
    }
}

unsigned TurnThreads(std::size_t bytes, std::ptrdiff_t panels) {
    if (bytes < kParallelBytes) {
        return 1;
    }
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    return static_cast<unsigned>(std::min<std::ptrdiff_t>({kMaxTurnThreads, cores, panels}));
}

} // namespace

DWORD GetScanlineBytes(DWORD pixels, ULONG format) {
    switch (format) {
    case 1: return pixels / 8;
    case 5: return pixels * 3;
    default: return pixels;
    }
}

void Rotate90Lines(const BYTE* image, LONG width, LONG height, BOOL clockwise, LONG first, LONG count, BYTE* out,
                   std::ptrdiff_t stride) {
    const bool cw = clockwise != FALSE;
    // Line i of the turn is source column i clockwise, else column width-1-i.
    const std::ptrdiff_t c0 = cw ? first : width - first - count;
    const std::ptrdiff_t c1 = c0 + count;
    const TurnTarget target{out, stride, first};
    // Each thread turns whole bands of source columns, which are whole target lines.
    const std::ptrdiff_t panels = (c1 - c0 + kPanel - 1) / kPanel;
    const unsigned n = TurnThreads(static_cast<std::size_t>(count) * static_cast<std::size_t>(height), panels);
    RunParts(n, [&](unsigned i) {
        const std::ptrdiff_t from = c0 + panels * i / n * kPanel;
        const std::ptrdiff_t to = std::min<std::ptrdiff_t>(c1, c0 + panels * (i + 1) / n * kPanel);
        RotateInto(image, target, width, height, cw, from, to);
    });
}

BOOL Rotate90_8BPP(BYTE* buffer, LONG width, LONG height, BOOL clockwise) {
    if (!buffer || width <= 0 || height <= 0) {
        QV_TRACE(0, "! Rotate90_8BPP: incorrect input parameter. ");
        return FALSE;
    }
    const std::size_t w = static_cast<std::size_t>(width);
    const std::size_t h = static_cast<std::size_t>(height);
    BYTE* out = tRotateScratch.Get(w * h);
    if (!out) {
        QV_TRACE(0, "! Rotate90_8BPP: maclloc memory error. ");
        return FALSE;
    }
    // Every line is turned before the copy back overwrites the source.
    Rotate90Lines(buffer, width, height, clockwise, 0, width, out, height);
    const unsigned n = TurnThreads(w * h, (width + kPanel - 1) / kPanel);
    RunParts(n, [&](unsigned i) {
        const std::size_t from = w * h * i / n;
        const std::size_t to = w * h * (i + 1) / n;
        std::memcpy(buffer + from, out + from, to - from);
    });
    return TRUE;
}

BYTE* AllocZeroedWithRetry(std::size_t bytes) {
    return bytes == 0 ? nullptr : AllocWithRetry([bytes] { return std::calloc(1, bytes); });
}

BYTE* AllocFilledWithRetry(std::size_t bytes, BYTE value) {
    if (bytes == 0) {
        return nullptr;
    }
    const std::size_t rounded = (bytes + kHugePage - 1) / kHugePage * kHugePage;
    BYTE* block = AllocWithRetry([rounded] { return std::aligned_alloc(kHugePage, rounded); });
    if (block) {
        // A page buffer is filled at once: in huge pages its first touch
        // takes a fault per 2 MB rather than per 4 KB.
#if defined(MADV_HUGEPAGE)
        madvise(block, rounded, MADV_HUGEPAGE);
#endif
        std::memset(block, value, bytes);
    }
    return block;
}

bool IsNupRecord(const PDEV* pdev) {
    SHORT n = pdev->dd.pagesPerSheet;
    return n == 2 || n == 4 || n == 9;
}

std::size_t SheetBytes(const PDEV* pdev) {
    return static_cast<std::size_t>(pdev->dd.sendPageFormat[0]) * pdev->dd.sendPageFormat[1];
}

void FreePageBuffers(PDEV* pdev) {
    // Pages still being made may read the sheet.
    DropPageOutput(pdev);
    if (pdev->pSheet && pdev->pSheet != pdev->pGDIImage) {
        std::free(pdev->pSheet);
    }
    pdev->pSheet = nullptr;
    std::free(pdev->pGDIImage);
    pdev->pGDIImage = nullptr;
    pdev->imageBytes = 0;
    tRotateScratch.Release();
}
