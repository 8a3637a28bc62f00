// The files behind bitmap watermarks: which paths may be opened, the check of
// a browsed file, and the copy kept in the shared "Config" folder at apply.
#pragma once

#include <string>
#include <string_view>

#include "model/watermark_defaults.h"
#include "platform/win_types.h"

// Largest watermark picture accepted, in bytes (30 MiB).
inline constexpr unsigned long long kMaxWatermarkFileBytes = 31457280ULL;

// Results of CheckBitmapFile.
enum BitmapFileCheck { kBitmapFileOk = 0, kBitmapFileNotBmp = 1, kBitmapFileTooLarge = 2 };

// A browsed file: kBitmapFileOk when it starts with "BM" and holds at most
// 30 MiB; a file that cannot be opened or read, is empty or is no bitmap
// gives kBitmapFileNotBmp.
BitmapFileCheck CheckBitmapFile(LPCWSTR path);

// The form a watermark path must have: a local drive path ("C:\..." or
// "C:/...") in which the first ".BMP" (any case), when there is one, ends it.
// Network paths and relative paths fail.
bool IsWatermarkPathForm(std::u16string_view path);

// The OK check of the bitmap dialog on the trimmed path: 1, -5 for a path of
// the wrong form, -6 when the file is no bitmap.
int CheckWatermarkPath(std::u16string_view path);

// Whether a watermark's picture may be opened at all: the form above and a
// file that starts with "BM". Paths from device modes go through this before
// anything loads them.
bool IsOpenableWatermarkFile(std::u16string_view path);

// "<public folder>\Config", the folder the chosen picture is copied into.
std::u16string WatermarkConfigFolder();
// "<public folder>\Corvane\Form\", the default folder of overlay forms.
std::u16string OverlayFormsFolder();

// Copies a bitmap watermark's picture into the "Config" folder, making the
// folder when needed. Only a record of kind 2 whose path passes
// IsOpenableWatermarkFile is copied, and a different file of the same name
// already there is left alone. True when the folder now holds the copy.
bool CopyWatermarkBitmap(const WatermarkRecord& record);
