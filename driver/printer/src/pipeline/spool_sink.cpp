#include "spool_sink.h"

#include "printer/page_pipeline.h"
#include "spool/spool.h"

namespace {

bool ManualDuplex(const PDEV* pdev) { return pdev->dd.manualDuplex == 1 || pdev->dd.manualDuplex == 2; }

} // namespace

bool PipelineReplays(const PDEV* pdev)
{
    const DEVDATA& dd = pdev->dd;
    return (dd.collate && dd.copies > 1) || dd.reverse || ManualDuplex(pdev);
}

bool PipelineSendsAtOnce(const PDEV* pdev)
{
    const DEVDATA& dd = pdev->dd;
    return dd.collate && dd.copies >= 2 && !dd.reverse && !ManualDuplex(pdev);
}

StreamSink SpoolSink(PDEV* pdev) { return SpoolSink(pdev, pdev->spool.pageCount); }

StreamSink SpoolSink(PDEV* pdev, DWORD page)
{
    return [pdev, page](const BYTE* data, DWORD size, ChunkRole role) -> BOOL {
        SP_PARAM p{};
        p.hPrinter = pdev->hPrinter;
        p.data = data;
        p.dataSize = size;
        p.hSpFile = pdev->spool.hSpFile;
        p.hHeadFile = pdev->spool.hHeadFile;
        p.page = page;
        p.isPageData = role == ChunkRole::PageData ? 1 : 0;
        p.spooling = role != ChunkRole::Direct && PipelineReplays(pdev) ? 1 : 0;
        p.alsoSend = PipelineSendsAtOnce(pdev) ? 1 : 0;
        p.sizeArray = pdev->spool.sizeArray;
        return SendToSpooler(&p);
    };
}
