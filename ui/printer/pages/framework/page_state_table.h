// The objects the pages and dialogs keep their controls and choices in: one
// per page or dialog and per sheet thread, created on first use and freed
// together when the thread's document sheet ends. Rows are keyed by the exact
// thread id under a lock, so sheets on different threads never share objects.
#pragma once

#include <new>

inline constexpr int kPageSlots = 16;

enum class PageSlot : int {
    Basic = 0,
    Paper = 1,
    Layout = 2,
    Watermark = 3,
    CustomPaper = 4,
    Advanced = 5,
    TextWatermark = 6,
    BitmapWatermark = 7,
};

// What a slot holds; destroyed through its virtual destructor.
class PageState {
public:
    PageState() = default;
    virtual ~PageState() = default;
    PageState(const PageState&) = delete;
    PageState& operator=(const PageState&) = delete;
};

using PageStateFactory = PageState* (*)();

// The calling thread's object in `slot`, made by `make` when the slot is
// empty; null when it cannot be made.
PageState* GetPageState(PageSlot slot, PageStateFactory make);
// The object without making one (null when the slot is empty).
PageState* FindPageState(PageSlot slot);

template <class T> T* GetPageStateOf(PageSlot slot) {
    return static_cast<T*>(GetPageState(slot, []() -> PageState* { return new (std::nothrow) T(); }));
}

// Frees the calling thread's objects: Basic, Paper, Layout, Watermark,
// Advanced, Custom paper, then the two watermark dialogs', and forgets its row.
void FreePageStates();
// Frees every thread's objects and the table itself (the library's detach).
void FreeAllPageStates();
// Threads that hold a row (tests).
int PageStateRows();
