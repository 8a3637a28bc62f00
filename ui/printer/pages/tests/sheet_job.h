// A document printed through GDI, as an application prints, to the queue of
// a machine whose jobs PrintRender renders, with the device mode the sheet
// handed back; its job stream read back by the stream walker.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/win_types.h"
#include "printer/job_stream_format.h"
#include "printer/stream_walker.h"

struct SheetJob {
    bool printed = false; // every GDI call succeeded
    std::optional<WalkedStream> stream;
    std::string error; // why the stream could not be walked

    // Chunks of one type, in stream order.
    std::size_t Count(DWORD type) const;
    // The item of page `page`'s START_PAGE (0 when the page or item is missing).
    DWORD PageItem(std::size_t page, WORD id) const;
};

// `pages` pages, each with a black square, printed on the queue named like
// the driver with `devmode`.
SheetJob PrintWithDevmode(const std::vector<BYTE>& devmode, int pages);
