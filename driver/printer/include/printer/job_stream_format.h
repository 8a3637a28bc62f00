// The printer's job stream: a universal exit, the tag "JZJZ", then chunks of a
// 16-byte header followed by 12-byte items or raw data. Every number in the
// stream is big-endian.
#pragma once

#include <platform/win_types.h>

#include <cstddef>

constexpr BYTE kUniversalExit[9] = {0x1B, '%', '-', '1', '2', '3', '4', '5', 'X'};
constexpr BYTE kStreamTag[4] = {'J', 'Z', 'J', 'Z'};

constexpr size_t kChunkHeaderBytes = 16;
constexpr size_t kChunkItemBytes = 12;
constexpr BYTE kChunkEndMark[2] = {'Z', 'Z'};

enum ChunkType : DWORD {
    START_DOC = 0,
    END_DOC = 1,
    START_PAGE = 2,
    END_PAGE = 3,
    JBIG_BIH = 4,
    JBIG_BID = 5,
    END_JBIG = 6,
    DUPLEX_PAUSE = 11,
    DEVICE_TABLE = 0x11,
};

// Item ids of START_PAGE, in the order they are sent. The device is sent fixed
// values for 7, 8, 22 and 26.
enum PageItemId : WORD {
    kItemCopies = 4,
    kItemMediaType = 6,
    kItemPaperCode = 3,
    kItemFixed7 = 7,
    kItemImageWidth = 12,
    kItemImageHeight = 13,
    kItemFixed8 = 8,
    kItemResolution = 9,
    kItemFixed22 = 22,
    kItemSource = 5,
    kItemRasterWidth = 17,
    kItemRasterHeight = 18,
    kItemBitsPerPixel = 16,
    kItemPaperWidth = 24,
    kItemPaperHeight = 25,
    kItemFixed26 = 26,
    kItemDarkness = 0xFF00,
};

constexpr size_t kDeviceTableValues = 36;
constexpr size_t kJbigHeaderBytes = 20;
constexpr size_t kJbigDataPiece = 65536;
constexpr DWORD kJbigStripeLines = 128; // L0
constexpr BYTE kJbigOrder = 0x03;       // JBG_ILEAVE | JBG_SMID
constexpr BYTE kJbigOptions = 0x5C;     // JBG_LRLTWO | JBG_TPDON | JBG_TPBON | JBG_DPON
