#include "convert/fax_convert.h"

#include <new>

#include "convert/fax_image_ops.h"
#include "platform/clock.h"
#include "trace/driver_trace.h"

bool MEMALLOC(FaxBuffer& block, std::size_t bytes) {
    if (block.bytes && block.size == bytes) {
        return true;
    }
    for (int attempt = 0; attempt < 30; ++attempt) {
        block.bytes.reset(new (std::nothrow) std::uint8_t[bytes]);
        if (block.bytes) {
            block.size = bytes;
            return true;
        }
        Sleep(100);
    }
    block.size = 0;
    return false;
}

DWORD GrayPageHeight(DWORD faxHeight, int resolutionIndex) {
    if (resolutionIndex == 0) {
        return faxHeight * 2;
    }
    if (resolutionIndex == 2) {
        return faxHeight / 2;
    }
    return faxHeight;
}

bool ConvertGrayPage(const BYTE* image, DWORD width, DWORD height, int resolutionIndex, DWORD faxWidth,
                     DWORD faxHeight, FaxScratch& scratch) {
    if (image == nullptr || width != faxWidth || width % 8 != 0 || height != GrayPageHeight(faxHeight, resolutionIndex)) {
        return false;
    }
    FaxBuffer& sharpened = scratch.sharpened;
    FaxBuffer& fax = scratch.fax;
    const BYTE* source = image;
    DWORD sourceHeight = height;
    if (resolutionIndex == 0) {
        FaxBuffer& halved = scratch.halved;
        if (!MEMALLOC(halved, std::size_t{faxWidth} * faxHeight)) {
            QV_TRACE(0, "! CompressPage() : MEMALLOC pGrayImg image memory %d fail.",
                     static_cast<int>(faxWidth * faxHeight));
            return false;
        }
        Scale200x100(image, width, height, halved.data());
        if (!MEMALLOC(sharpened, halved.size)) {
            QV_TRACE(0, "! CompressAndSavePage() : MEMALLOC pSrcGray image memory fail.");
            return false;
        }
        QV_TRACE(0, "sharpenImage! time test---:");
        sharpenImage<kSharpenStandard>(halved.data(), sharpened.data(), faxWidth, faxHeight);
        source = sharpened.data();
        sourceHeight = faxHeight;
    } else if (resolutionIndex == 2) {
        if (!MEMALLOC(sharpened, std::size_t{width} * height)) {
            QV_TRACE(0, "! CompressAndSavePage() : MEMALLOC pSrcGray image memory fail.");
            return false;
        }
        sharpenImage<kSharpenSuperfine>(image, sharpened.data(), width, height);
        source = sharpened.data();
    }
    if (!MEMALLOC(fax, std::size_t{faxWidth} / 8 * faxHeight)) {
        QV_TRACE(0, "! CompressPage() : MEMALLOC monochrome image memory fail.");
        return false;
    }
    QV_TRACE(0, "output 8bit raw before halftone : %dx%d", static_cast<int>(width), static_cast<int>(sourceHeight));
    DrvTraceDumpPage(source, std::size_t{width} * sourceHeight);
    FaxHalftone(source, width, sourceHeight, fax.data(), faxHeight, resolutionIndex);
    return true;
}
