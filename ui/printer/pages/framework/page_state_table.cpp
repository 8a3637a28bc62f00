#include "pages/framework/page_state_table.h"

#include <array>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "pages/framework/library_singleton.h"
#include "platform/sync.h"

namespace {

using Row = std::array<std::unique_ptr<PageState>, kPageSlots>;

struct Table {
    std::mutex lock;
    std::unordered_map<DWORD, Row> rows;
};

// Not a static object: it outlives every sheet thread, up to the library's detach.
LibrarySingleton<Table> gTable;

Table& States() { return gTable.Get(); }

constexpr PageSlot kFreeOrder[] = {PageSlot::Basic,    PageSlot::Paper,        PageSlot::Layout,
                                   PageSlot::Watermark, PageSlot::Advanced,    PageSlot::CustomPaper,
                                   PageSlot::TextWatermark, PageSlot::BitmapWatermark};

} // namespace

PageState* GetPageState(PageSlot slot, PageStateFactory make) {
    const DWORD thread = GetCurrentThreadId();
    Table& table = States();
    {
        std::lock_guard<std::mutex> hold(table.lock);
        auto found = table.rows.find(thread);
        if (found != table.rows.end() && found->second[static_cast<int>(slot)]) {
            return found->second[static_cast<int>(slot)].get();
        }
    }
    // Made outside the lock: a constructor may itself ask for another state.
    std::unique_ptr<PageState> made(make != nullptr ? make() : nullptr);
    if (!made) {
        return nullptr;
    }
    std::lock_guard<std::mutex> hold(table.lock);
    auto& held = table.rows[thread][static_cast<int>(slot)];
    if (!held) {
        held = std::move(made);
    }
    return held.get();
}

PageState* FindPageState(PageSlot slot) {
    Table& table = States();
    std::lock_guard<std::mutex> hold(table.lock);
    auto found = table.rows.find(GetCurrentThreadId());
    return found != table.rows.end() ? found->second[static_cast<int>(slot)].get() : nullptr;
}

void FreePageStates() {
    Row row;
    {
        Table& table = States();
        std::lock_guard<std::mutex> hold(table.lock);
        auto found = table.rows.find(GetCurrentThreadId());
        if (found == table.rows.end()) {
            return;
        }
        row = std::move(found->second);
        table.rows.erase(found);
    }
    // Destroyed outside the lock, in the order the pages expect.
    for (PageSlot slot : kFreeOrder) {
        row[static_cast<int>(slot)].reset();
    }
}

void FreeAllPageStates() {
    std::unordered_map<DWORD, Row> rows;
    {
        Table& table = States();
        std::lock_guard<std::mutex> hold(table.lock);
        rows.swap(table.rows);
    }
    for (auto& [thread, row] : rows) {
        for (PageSlot slot : kFreeOrder) {
            row[static_cast<int>(slot)].reset();
        }
    }
    gTable.Free();
}

int PageStateRows() {
    Table& table = States();
    std::lock_guard<std::mutex> hold(table.lock);
    return static_cast<int>(table.rows.size());
}
