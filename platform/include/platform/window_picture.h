// Pictures of windows for a person to look at: a window and its visible
// children, each painted by its own procedure (owner-drawn controls by
// their owners), put together in a plain classic look and written as PNG.
// Top-level windows with a caption get a frame and a title bar (with its
// buttons) around their client area, a maximised one the title bar alone;
// text is smoothed as on screen; mirrored windows place their children
// from the right.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "platform/win_types.h"

namespace platform {

struct Picture {
    LONG width = 0;
    LONG height = 0;
    std::vector<std::uint32_t> pixels; // 0x00RRGGBB, rows top first
};

// Paints what needs painting, then composes the picture; false for an unknown window.
bool PictureOfWindow(HWND window, Picture& out);
bool SavePicturePng(const Picture& picture, const std::filesystem::path& file);
bool LoadPicturePng(const std::filesystem::path& file, Picture& out);
bool SaveWindowPng(HWND window, const std::filesystem::path& file);

struct MessageBoxRecord;
// Message boxes show no window (the test user answers them): their picture
// is the box a person would have seen, from its record.
bool PictureOfMessageBox(const MessageBoxRecord& box, Picture& out);
// That box as a window, laid out and not yet shown; the caller destroys it.
HWND CreateMessageBoxWindow(const MessageBoxRecord& box);

} // namespace platform
