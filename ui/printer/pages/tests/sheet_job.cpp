#include "sheet_job.h"

#include <algorithm>
#include <fstream>
#include <iterator>

#include "platform/gdi.h"
#include "platform/paths.h"
#include "platform/spooler.h"
#include "plugin_fixture.h"

std::size_t SheetJob::Count(DWORD type) const {
    if (!stream) {
        return 0;
    }
    return static_cast<std::size_t>(std::count_if(stream->chunks.begin(), stream->chunks.end(),
                                                  [&](const StreamChunk& c) { return c.type == type; }));
}

DWORD SheetJob::PageItem(std::size_t page, WORD id) const {
    if (!stream || page >= stream->pages.size()) {
        return 0;
    }
    return stream->pages[page].Item(id).value_or(0);
}

SheetJob PrintWithDevmode(const std::vector<BYTE>& devmode, int pages) {
    SheetJob job;
    const auto* dm = reinterpret_cast<const DEVMODEW*>(devmode.data());
    HDC dc = CreateDCW(u"WINSPOOL", kDriverName, nullptr, dm);
    if (dc == nullptr) {
        job.error = "CreateDCW failed";
        return job;
    }
    DOCINFOW doc{sizeof(DOCINFOW), u"Sheet settings", nullptr, nullptr, 0};
    const int id = StartDocW(dc, &doc);
    bool ok = id > 0;
    SelectObject(dc, GetStockObject(BLACK_BRUSH));
    for (int page = 0; ok && page < pages; ++page) {
        ok = StartPage(dc) > 0 && Rectangle(dc, 100, 100, 600, 600) && EndPage(dc) > 0;
    }
    ok = ok && EndDoc(dc) > 0;
    DeleteDC(dc);
    job.printed = ok;
    if (id <= 0) {
        job.error = "StartDocW failed";
        return job;
    }
    std::ifstream in(platform::HostPath(platform::SpoolFilePathOf(static_cast<DWORD>(id))), std::ios::binary);
    const std::vector<BYTE> bytes{std::istreambuf_iterator<char>(in), {}};
    job.stream = WalkJobStream(bytes, job.error);
    return job;
}
