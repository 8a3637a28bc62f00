// A document printed through GDI, as an application prints, to the queue of
// a machine whose jobs PrintRender renders; its spool file decoded by the
// project's job walker, the `jobwalk` program, and read from its listing.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/win_types.h"
#include "printer/job_stream_format.h"

// What jobwalk lists of a printer job: its chunks in stream order, each with
// its items (id -> value).
struct JobListing {
    struct Chunk {
        DWORD type = 0;
        std::map<WORD, DWORD> items;
    };
    std::vector<Chunk> chunks;
};

struct SheetJob {
    bool printed = false; // every GDI call succeeded
    std::optional<JobListing> stream;
    std::string error; // why jobwalk could not walk the job

    // Chunks of one type, in stream order.
    std::size_t Count(DWORD type) const;
    // The item of page `page`'s START_PAGE (0 when the page or item is missing).
    DWORD PageItem(std::size_t page, WORD id) const;
};

// The job's spool file walked by jobwalk.
SheetJob WalkJob(int jobId);

// `pages` pages, each with a black square, printed on the queue named like
// the driver with `devmode` handed straight to CreateDCW (whatever its
// sizes; empty: none).
SheetJob PrintWithDevmode(const std::vector<BYTE>& devmode, int pages);
