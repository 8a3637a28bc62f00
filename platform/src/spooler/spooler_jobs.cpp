// Print jobs: one row per job in the machine database (what the spooler's
// shadow files hold on Windows) and the job's bytes in its spool file.
// Job ids count from 1 per machine and are never reused.
#include <mutex>

#include "machine/machine_db.h"
#include "platform/bytes.h"
#include "platform/clock.h"
#include "platform/machine_settings.h"
#include "platform/spooler_testing.h"
#include "platform/text.h"
#include "spooler_internal.h"
#include "spooler_job_writers.h"
#include "spooler_plugin.h"
#include "spooler_spool_file.h"
#include "spooler_write_faults.h"

namespace platform::spooler {

namespace {

using machine_db::Access;
using machine_db::Blob;
using machine_db::Connection;
using machine_db::Query;
using machine_db::Text;
using machine_db::Transact;

#ifndef ERROR_SPL_NO_STARTDOC
#define ERROR_SPL_NO_STARTDOC 3004L
#endif

void EnsureJobTable() {
    static std::once_flag once;
    std::call_once(once, [] {
        machine_db::AddSchema("CREATE TABLE IF NOT EXISTS spooler_jobs ("
                              " id INTEGER PRIMARY KEY AUTOINCREMENT,"
                              " printer TEXT NOT NULL, document TEXT NOT NULL, user TEXT NOT NULL,"
                              " machine TEXT NOT NULL, datatype TEXT NOT NULL, processor TEXT NOT NULL,"
                              " driver TEXT NOT NULL, devmode BLOB, status INTEGER NOT NULL,"
                              " status_text TEXT NOT NULL DEFAULT '', priority INTEGER NOT NULL,"
                              " size INTEGER NOT NULL DEFAULT 0, pages INTEGER NOT NULL DEFAULT 0,"
                              " submitted BLOB NOT NULL);");
        EnsureWriteFaultTable();
        EnsureJobWriterTable();
    });
    EnsureSpoolerState();
}

struct Job {
    DWORD id = 0;
    std::u16string printer, document, user, machine, datatype, processor, driver, statusText;
    std::vector<BYTE> devmode;
    DWORD status = 0, priority = 1, size = 0, pages = 0;
    SYSTEMTIME submitted{};
};

constexpr const char* kJobColumns =
    "id, printer, document, user, machine, datatype, processor, driver, devmode,"
    " status, status_text, priority, size, pages, submitted";

Job ReadJob(Query& q) {
    Job j;
    j.id = static_cast<DWORD>(q.Int(0));
    j.printer = ToUtf16(q.TextAt(1));
    j.document = ToUtf16(q.TextAt(2));
    j.user = ToUtf16(q.TextAt(3));
    j.machine = ToUtf16(q.TextAt(4));
    j.datatype = ToUtf16(q.TextAt(5));
    j.processor = ToUtf16(q.TextAt(6));
    j.driver = ToUtf16(q.TextAt(7));
    if (!q.IsNull(8))
        j.devmode = q.BlobAt(8);
    j.status = static_cast<DWORD>(q.Int(9));
    j.statusText = ToUtf16(q.TextAt(10));
    j.priority = static_cast<DWORD>(q.Int(11));
    j.size = static_cast<DWORD>(q.Int(12));
    j.pages = static_cast<DWORD>(q.Int(13));
    std::vector<BYTE> time = q.BlobAt(14);
    ByteReader r(time.data(), time.size());
    j.submitted = {r.u16le(), r.u16le(), r.u16le(), r.u16le(), r.u16le(), r.u16le(), r.u16le(), r.u16le()};
    return j;
}

// The job `id` of queue `printer` (any job when `printer` is empty).
bool FindJob(Connection& c, DWORD id, const std::u16string& printer, Job& job) {
    Query q(c, std::string("SELECT ") + kJobColumns + " FROM spooler_jobs WHERE id = ?",
            {static_cast<std::int64_t>(id)});
    if (!q.Next())
        return false;
    job = ReadJob(q);
    return printer.empty() || EqualsNoCase(job.printer, printer);
}

std::vector<Job> JobsOf(Connection& c, const std::u16string& printer) {
    std::vector<Job> jobs;
    Query q(c, std::string("SELECT ") + kJobColumns + " FROM spooler_jobs ORDER BY id");
    while (q.Next()) {
        Job j = ReadJob(q);
        if (EqualsNoCase(j.printer, printer))
            jobs.push_back(std::move(j));
    }
    return jobs;
}

// The job `id` as its writer may go on with it: ERROR_PRINT_CANCELLED once
// it was cancelled or deleted, which the writer learns at its next call.
DWORD WritableJob(Connection& c, DWORD id, Job& job) {
    if (!FindJob(c, id, {}, job) || (job.status & (JOB_STATUS_DELETING | JOB_STATUS_DELETED)))
        return ERROR_PRINT_CANCELLED;
    return ERROR_SUCCESS;
}

void SetStatus(Connection& c, DWORD id, DWORD status) {
    c.Exec("UPDATE spooler_jobs SET status = ? WHERE id = ?",
           {static_cast<std::int64_t>(status), static_cast<std::int64_t>(id)});
}

void DeleteJob(Connection& c, DWORD id) {
    c.Exec("DELETE FROM spooler_jobs WHERE id = ?", {static_cast<std::int64_t>(id)});
    ForgetJobWriter(c, id);
    RemoveSpoolFile(id);
}

// ---- the calls ----------------------------------------------------------

DWORD DoStartDoc(HANDLE hPrinter, DWORD Level, LPBYTE pDocInfo, DWORD& jobId) {
    std::shared_ptr<PrinterHandle> handle;
    if (DWORD rc = QueueHandle(hPrinter, handle, PRINTER_ACCESS_USE); rc != ERROR_SUCCESS)
        return rc;
    if (Level != 1)
        return ERROR_INVALID_LEVEL;
    if (!pDocInfo || handle->jobId)
        return ERROR_INVALID_PARAMETER;
    const auto& info = *reinterpret_cast<const DOC_INFO_1W*>(pDocInfo);
    PrinterRecord printer;
    if (!LoadPrinter(handle->name, printer))
        return ERROR_INVALID_PRINTER_NAME;
    Job j;
    j.printer = printer.name;
    j.document = FromWide(info.pDocName);
    auto settings = GetMachineSettings();
    j.user = settings.userName;
    j.machine = u"\\\\" + settings.computerName;
    j.datatype = info.pDatatype ? FromWide(info.pDatatype)
                                : (!handle->datatype.empty() ? handle->datatype : printer.datatype);
    j.processor = printer.printProcessor;
    j.driver = printer.driver;
    j.devmode = handle->devmode;
    if (j.devmode.empty())
        j.devmode = printer.devmode;
    if (j.devmode.empty())
        plugin::DriverDefaultDevMode(printer.name, j.devmode);
    GetLocalTime(&j.submitted);
    std::vector<BYTE> time;
    ByteWriter w(time);
    for (WORD v : {j.submitted.wYear, j.submitted.wMonth, j.submitted.wDayOfWeek, j.submitted.wDay,
                   j.submitted.wHour, j.submitted.wMinute, j.submitted.wSecond, j.submitted.wMilliseconds})
        w.u16le(v);
    EnsureJobTable();
    DWORD rc = Transact(Access::Write, [&](Connection& c) -> DWORD {
        std::string printerName = ToUtf8(j.printer), document = ToUtf8(j.document), user = ToUtf8(j.user),
                    machine = ToUtf8(j.machine), datatype = ToUtf8(j.datatype),
                    processor = ToUtf8(j.processor), driver = ToUtf8(j.driver);
        c.Exec("INSERT INTO spooler_jobs (printer, document, user, machine, datatype, processor, driver, "
               "devmode,"
               " status, priority, submitted) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
               {Text{printerName}, Text{document}, Text{user}, Text{machine}, Text{datatype}, Text{processor},
                Text{driver}, j.devmode.empty() ? machine_db::Param(nullptr) : Blob{j.devmode},
                static_cast<std::int64_t>(JOB_STATUS_SPOOLING),
                static_cast<std::int64_t>(printer.defaultPriority ? printer.defaultPriority : 1),
                Blob{time}});
        j.id = static_cast<DWORD>(c.LastInsertId());
        NoteJobWriter(c, j.id);
        return CreateSpoolFile(j.id);
    });
    if (rc != ERROR_SUCCESS)
        return rc;
    handle->jobId = j.id;
    jobId = j.id;
    return ERROR_SUCCESS;
}

DWORD DoWrite(HANDLE hPrinter, LPVOID pBuf, DWORD cbBuf, LPDWORD pcWritten) {
    std::shared_ptr<PrinterHandle> handle;
    if (DWORD rc = QueueHandle(hPrinter, handle); rc != ERROR_SUCCESS)
        return rc;
    if (!pcWritten || (!pBuf && cbBuf != 0))
        return ERROR_INVALID_PARAMETER;
    *pcWritten = 0;
    if (!handle->jobId)
        return ERROR_SPL_NO_STARTDOC;
    DWORD count = cbBuf, result = ERROR_SUCCESS;
    EnsureJobTable();
    DWORD rc = Transact(Access::Write, [&](Connection& c) -> DWORD {
        count = cbBuf;
        result = ERROR_SUCCESS;
        Job j;
        if (DWORD rc = WritableJob(c, handle->jobId, j); rc != ERROR_SUCCESS)
            return rc;
        // A failed write still commits: the fault it used up is gone.
        spooler_testing::WriteFault fault;
        if (TakeWriteFault(c, fault)) {
            if (fault == spooler_testing::WriteFault::Fail) {
                count = 0;
                result = ERROR_WRITE_FAULT;
                return ERROR_SUCCESS;
            }
            count = cbBuf > 1 ? cbBuf / 2 : cbBuf;
            if (fault == spooler_testing::WriteFault::Partial)
                result = ERROR_WRITE_FAULT;
        }
        // Bytes that reached the file stay there and are reported, also when
        // the write fails part way, so the job's size stays the file's and a
        // caller that retries the rest does not write them twice.
        ULONGLONG size = j.size;
        DWORD written = 0;
        if (DWORD appended = AppendToSpoolFile(j.id, pBuf, count, written, size); appended != ERROR_SUCCESS)
            result = appended;
        count = written;
        c.Exec("UPDATE spooler_jobs SET size = ? WHERE id = ?",
               {static_cast<std::int64_t>(size), static_cast<std::int64_t>(j.id)});
        return ERROR_SUCCESS;
    });
    if (rc != ERROR_SUCCESS)
        return rc;
    *pcWritten = count;
    return result;
}

// The handle of a queue with a document started on it.
DWORD DocumentHandle(HANDLE hPrinter, std::shared_ptr<PrinterHandle>& handle) {
    if (DWORD rc = QueueHandle(hPrinter, handle); rc != ERROR_SUCCESS)
        return rc;
    return handle->jobId ? ERROR_SUCCESS : ERROR_SPL_NO_STARTDOC;
}

// Ends the handle's document, giving the job it was spooled into.
DWORD DetachJob(HANDLE hPrinter, DWORD& id) {
    std::shared_ptr<PrinterHandle> handle;
    if (DWORD rc = DocumentHandle(hPrinter, handle); rc != ERROR_SUCCESS)
        return rc;
    id = handle->jobId;
    handle->jobId = 0;
    return ERROR_SUCCESS;
}

DWORD DoEndDoc(HANDLE hPrinter) {
    DWORD id = 0;
    if (DWORD rc = DetachJob(hPrinter, id); rc != ERROR_SUCCESS)
        return rc;
    EnsureJobTable();
    Job j;
    DWORD rc = Transact(Access::Write, [&](Connection& c) -> DWORD {
        if (!FindJob(c, id, {}, j))
            return ERROR_SUCCESS; // deleted meanwhile
        if (j.status & JOB_STATUS_DELETING) {
            DeleteJob(c, id); // a cancelled job ends with its document
            j.id = 0;
            return ERROR_SUCCESS;
        }
        SetStatus(c, id, j.status & ~JOB_STATUS_SPOOLING);
        ForgetJobWriter(c, id);
        return ERROR_SUCCESS;
    });
    if (rc != ERROR_SUCCESS || !j.id)
        return rc;
    // The driver's plug-in decides whether the finished job can print.
    std::u16string message;
    if (!plugin::QueryPrint(hPrinter, j.devmode, message)) {
        std::string text = ToUtf8(message);
        Transact(Access::Write, [&](Connection& c) -> DWORD {
            c.Exec("UPDATE spooler_jobs SET status = status | ?, status_text = ? WHERE id = ?",
                   {static_cast<std::int64_t>(JOB_STATUS_BLOCKED_DEVQ), Text{text},
                    static_cast<std::int64_t>(id)});
            return ERROR_SUCCESS;
        });
    }
    return ERROR_SUCCESS;
}

DWORD DoPage(HANDLE hPrinter, bool end) {
    std::shared_ptr<PrinterHandle> handle;
    if (DWORD rc = DocumentHandle(hPrinter, handle); rc != ERROR_SUCCESS)
        return rc;
    EnsureJobTable();
    return Transact(end ? Access::Write : Access::Read, [&](Connection& c) -> DWORD {
        Job j;
        if (DWORD rc = WritableJob(c, handle->jobId, j); rc != ERROR_SUCCESS)
            return rc;
        if (end)
            c.Exec("UPDATE spooler_jobs SET pages = pages + 1 WHERE id = ?",
                   {static_cast<std::int64_t>(handle->jobId)});
        return ERROR_SUCCESS;
    });
}

DWORD DoAbort(HANDLE hPrinter) {
    DWORD id = 0;
    if (DWORD rc = DetachJob(hPrinter, id); rc != ERROR_SUCCESS)
        return rc;
    EnsureJobTable();
    return Transact(Access::Write, [&](Connection& c) -> DWORD {
        DeleteJob(c, id);
        return ERROR_SUCCESS;
    });
}

void PackJob(RecordPacker& p, std::size_t index, const Job& j, DWORD position) {
    JOB_INFO_2W info{};
    info.JobId = j.id;
    info.pPrinterName = p.Str(j.printer);
    info.pMachineName = p.Str(j.machine);
    info.pUserName = p.Str(j.user);
    info.pDocument = p.Str(j.document);
    info.pNotifyName = p.Str(j.user);
    info.pDatatype = p.Str(j.datatype);
    info.pPrintProcessor = p.Str(j.processor);
    info.pParameters = p.Str(u"");
    info.pDriverName = p.Str(j.driver);
    info.pDevMode = p.DevMode(j.devmode);
    info.pStatus = j.statusText.empty() ? nullptr : p.Str(j.statusText);
    info.Status = j.status;
    info.Priority = j.priority;
    info.Position = position;
    info.TotalPages = j.pages;
    info.Size = j.size;
    info.Submitted = j.submitted;
    p.Put(index, info);
}

// The jobs of the handle's queue, read in one transaction.
DWORD QueueJobs(const PrinterHandle& handle, std::vector<Job>& jobs) {
    EnsureJobTable();
    EndJobsOfDeadWriters();
    return Transact(Access::Read, [&](Connection& c) -> DWORD {
        jobs = JobsOf(c, handle.name);
        return ERROR_SUCCESS;
    });
}

DWORD DoGetJob(HANDLE hPrinter, DWORD JobId, DWORD Level, LPBYTE pJob, DWORD cbBuf, LPDWORD pcbNeeded) {
    std::shared_ptr<PrinterHandle> handle;
    if (DWORD rc = QueueHandle(hPrinter, handle); rc != ERROR_SUCCESS)
        return rc;
    if (Level != 2)
        return ERROR_INVALID_LEVEL;
    std::vector<Job> jobs;
    DWORD rc = QueueJobs(*handle, jobs);
    if (rc != ERROR_SUCCESS)
        return rc;
    for (std::size_t i = 0; i < jobs.size(); ++i)
        if (jobs[i].id == JobId)
            return PackInto(pJob, cbBuf, pcbNeeded, sizeof(JOB_INFO_2W), [&](RecordPacker& p) {
                PackJob(p, 0, jobs[i], static_cast<DWORD>(i + 1));
                return static_cast<DWORD>(ERROR_SUCCESS);
            });
    return ERROR_INVALID_PARAMETER;
}

DWORD DoSetJob(HANDLE hPrinter, DWORD JobId, DWORD Level, LPBYTE pJob, DWORD Command) {
    std::shared_ptr<PrinterHandle> handle;
    if (DWORD rc = QueueHandle(hPrinter, handle); rc != ERROR_SUCCESS)
        return rc;
    if (Level != 0 && Level != 2)
        return ERROR_INVALID_LEVEL;
    if ((Level == 2) != (pJob != nullptr))
        return ERROR_INVALID_PARAMETER;
    if (Command > JOB_CONTROL_DELETE)
        return ERROR_INVALID_PARAMETER;
    std::vector<BYTE> devmode;
    std::string document;
    DWORD priority = 0;
    if (pJob) {
        const auto& info = *reinterpret_cast<const JOB_INFO_2W*>(pJob);
        if (info.pDevMode && (devmode = CopyDevMode(info.pDevMode)).empty())
            return ERROR_INVALID_PARAMETER;
        if (info.Priority > 99)
            return ERROR_INVALID_PARAMETER;
        document = ToUtf8(FromWide(info.pDocument));
        priority = info.Priority;
    }
    EnsureJobTable();
    return Transact(Access::Write, [&](Connection& c) -> DWORD {
        Job j;
        if (!FindJob(c, JobId, handle->name, j))
            return ERROR_INVALID_PARAMETER;
        if (pJob) {
            if (!devmode.empty())
                c.Exec("UPDATE spooler_jobs SET devmode = ? WHERE id = ?",
                       {Blob{devmode}, static_cast<std::int64_t>(JobId)});
            if (!document.empty())
                c.Exec("UPDATE spooler_jobs SET document = ? WHERE id = ?",
                       {Text{document}, static_cast<std::int64_t>(JobId)});
            if (priority)
                c.Exec("UPDATE spooler_jobs SET priority = ? WHERE id = ?",
                       {static_cast<std::int64_t>(priority), static_cast<std::int64_t>(JobId)});
        }
        switch (Command) {
        case JOB_CONTROL_PAUSE:
            SetStatus(c, JobId, j.status | JOB_STATUS_PAUSED);
            break;
        case JOB_CONTROL_RESUME:
            SetStatus(c, JobId, j.status & ~JOB_STATUS_PAUSED);
            break;
        case JOB_CONTROL_CANCEL:
            // The writer learns of it at its next write; the bytes are gone now.
            SetStatus(c, JobId, j.status | JOB_STATUS_DELETING);
            RemoveSpoolFile(JobId);
            if (!(j.status & JOB_STATUS_SPOOLING))
                DeleteJob(c, JobId);
            break;
        case JOB_CONTROL_DELETE:
            DeleteJob(c, JobId);
            break;
        default:
            break;
        }
        return ERROR_SUCCESS;
    });
}

DWORD DoEnumJobs(HANDLE hPrinter, DWORD FirstJob, DWORD NoJobs, DWORD Level, LPBYTE pJob, DWORD cbBuf,
                 LPDWORD pcbNeeded, LPDWORD pcReturned) {
    std::shared_ptr<PrinterHandle> handle;
    if (DWORD rc = QueueHandle(hPrinter, handle); rc != ERROR_SUCCESS)
        return rc;
    if (!pcReturned)
        return RPC_X_NULL_REF_POINTER_VALUE;
    *pcReturned = 0;
    if (Level != 2)
        return ERROR_INVALID_LEVEL;
    std::vector<Job> jobs;
    DWORD rc = QueueJobs(*handle, jobs);
    if (rc != ERROR_SUCCESS)
        return rc;
    std::size_t first = std::min<std::size_t>(FirstJob, jobs.size());
    std::size_t count = std::min<std::size_t>(NoJobs, jobs.size() - first);
    rc = PackInto(pJob, cbBuf, pcbNeeded, sizeof(JOB_INFO_2W) * count, [&](RecordPacker& p) {
        for (std::size_t i = 0; i < count; ++i)
            PackJob(p, i, jobs[first + i], static_cast<DWORD>(first + i + 1));
        return static_cast<DWORD>(ERROR_SUCCESS);
    });
    if (rc == ERROR_SUCCESS)
        *pcReturned = static_cast<DWORD>(count);
    return rc;
}

} // namespace

DWORD JobCount(const std::u16string& printer) {
    EnsureJobTable();
    DWORD count = 0;
    Transact(Access::Read, [&](Connection& c) -> DWORD {
        // Only the queue names: a count needs no whole jobs.
        count = 0;
        Query q(c, "SELECT printer FROM spooler_jobs");
        while (q.Next())
            if (EqualsNoCase(ToUtf16(q.TextAt(0)), printer))
                ++count;
        return ERROR_SUCCESS;
    });
    return count;
}

void DeleteJobsOf(const std::u16string& printer) {
    EnsureJobTable();
    Transact(Access::Write, [&](Connection& c) -> DWORD {
        for (const auto& j : JobsOf(c, printer))
            DeleteJob(c, j.id);
        return ERROR_SUCCESS;
    });
}

} // namespace platform::spooler

using namespace platform;
using namespace platform::spooler;

DWORD StartDocPrinterW(HANDLE hPrinter, DWORD Level, LPBYTE pDocInfo) {
    DWORD jobId = 0;
    DWORD rc = Guard([&] { return DoStartDoc(hPrinter, Level, pDocInfo, jobId); });
    Finish(rc);
    return rc == ERROR_SUCCESS ? jobId : 0;
}

BOOL StartPagePrinter(HANDLE hPrinter) {
    return Finish(Guard([&] { return DoPage(hPrinter, false); }));
}
BOOL EndPagePrinter(HANDLE hPrinter) {
    return Finish(Guard([&] { return DoPage(hPrinter, true); }));
}

BOOL WritePrinter(HANDLE hPrinter, LPVOID pBuf, DWORD cbBuf, LPDWORD pcWritten) {
    return Finish(Guard([&] { return DoWrite(hPrinter, pBuf, cbBuf, pcWritten); }));
}

BOOL EndDocPrinter(HANDLE hPrinter) {
    return Finish(Guard([&] { return DoEndDoc(hPrinter); }));
}
BOOL AbortPrinter(HANDLE hPrinter) {
    return Finish(Guard([&] { return DoAbort(hPrinter); }));
}

BOOL GetJobW(HANDLE hPrinter, DWORD JobId, DWORD Level, LPBYTE pJob, DWORD cbBuf, LPDWORD pcbNeeded) {
    return Finish(Guard([&] { return DoGetJob(hPrinter, JobId, Level, pJob, cbBuf, pcbNeeded); }));
}

BOOL SetJobW(HANDLE hPrinter, DWORD JobId, DWORD Level, LPBYTE pJob, DWORD Command) {
    return Finish(Guard([&] { return DoSetJob(hPrinter, JobId, Level, pJob, Command); }));
}

BOOL EnumJobsW(HANDLE hPrinter, DWORD FirstJob, DWORD NoJobs, DWORD Level, LPBYTE pJob, DWORD cbBuf,
               LPDWORD pcbNeeded, LPDWORD pcReturned) {
    return Finish(Guard(
        [&] { return DoEnumJobs(hPrinter, FirstJob, NoJobs, Level, pJob, cbBuf, pcbNeeded, pcReturned); }));
}
