#include "core/page_buffers.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "core/pdev.h"
#include "platform/clock.h"
#include "trace/driver_trace.h"

namespace {

constexpr int kAllocAttempts = 30;
constexpr DWORD kAllocRetryMs = 100;
// Square tiles keep both the rows read and the rows written in cache.
constexpr LONG kRotateTile = 64;

} // namespace

DWORD GetScanlineBytes(DWORD pixels, ULONG format) {
    switch (format) {
    case 1: return pixels / 8;
    case 5: return pixels * 3;
    default: return pixels;
    }
}

BOOL Rotate90_8BPP(BYTE* buffer, LONG width, LONG height, BOOL clockwise) {
    if (!buffer || width <= 0 || height <= 0) {
        QV_TRACE(0, "! Rotate90_8BPP: incorrect input parameter. ");
        return FALSE;
    }
    const std::size_t w = static_cast<std::size_t>(width);
    const std::size_t h = static_cast<std::size_t>(height);
    auto* out = static_cast<BYTE*>(std::malloc(w * h));
    if (!out) {
        QV_TRACE(0, "! Rotate90_8BPP: maclloc memory error. ");
        return FALSE;
    }
    // The result is h pixels wide and w lines high.
    for (std::size_t y0 = 0; y0 < h; y0 += kRotateTile) {
        const std::size_t y1 = std::min(h, y0 + kRotateTile);
        for (std::size_t x0 = 0; x0 < w; x0 += kRotateTile) {
            const std::size_t x1 = std::min(w, x0 + kRotateTile);
            for (std::size_t y = y0; y < y1; ++y) {
                const BYTE* src = buffer + y * w;
                if (clockwise) {
                    // Output line x is source column x read from the bottom up.
                    for (std::size_t x = x0; x < x1; ++x) {
                        out[x * h + (h - 1 - y)] = src[x];
                    }
                } else {
                    // Output line r is source column w-1-r read from the top down.
                    for (std::size_t x = x0; x < x1; ++x) {
                        out[(w - 1 - x) * h + y] = src[x];
                    }
                }
            }
        }
    }
    std::memcpy(buffer, out, w * h);
    std::free(out);
    return TRUE;
}

BYTE* AllocZeroedWithRetry(std::size_t bytes) {
    if (bytes == 0) {
        return nullptr;
    }
    for (int attempt = 1;; ++attempt) {
        if (void* block = std::calloc(1, bytes)) {
            return static_cast<BYTE*>(block);
        }
        if (attempt == kAllocAttempts) {
            return nullptr;
        }
        Sleep(kAllocRetryMs);
    }
}

bool IsNupRecord(const PDEV* pdev) {
    SHORT n = pdev->dd.pagesPerSheet;
    return n == 2 || n == 4 || n == 9;
}

void FreePageBuffers(PDEV* pdev) {
    if (pdev->pSheet && pdev->pSheet != pdev->pGDIImage) {
        std::free(pdev->pSheet);
    }
    pdev->pSheet = nullptr;
    std::free(pdev->pGDIImage);
    pdev->pGDIImage = nullptr;
    pdev->imageBytes = 0;
}
