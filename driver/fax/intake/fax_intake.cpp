#include "intake/fax_intake.h"

#include <cstring>

#include "fax_files.h"
#include "platform/bytes.h"
#include "platform/clock.h"
#include "platform/debug_log.h"
#include "tiff/tiff_library.h"
#include "trace/driver_trace.h"

namespace {

// Far above the 3,222 bytes of a full file; anything larger is not ours.
constexpr std::uint64_t kInfoFileLimit = 64 * 1024;

bool PaseFlag(platform::ByteReader& r) {
    char flag[kFaxInfoSignatureSize + 1] = {};
    if (!r.bytes(flag, kFaxInfoSignatureSize) || std::strcmp(flag, kFaxInfoSignature) != 0) {
        QV_TRACE(0, "PaseFlag filed!");
        return false;
    }
    return true;
}

FaxIntake ParseFaxNumber(platform::ByteReader& r, FAXDEVDATA& dev) {
    BYTE count = r.u8();
    if (!r.ok()) {
        QV_TRACE(0, "ParseFaxNumber filed!");
        return FaxIntake::ShortRead;
    }
    if (count == 0) {
        // Refused here rather than at the end of the document, so nothing of
        // the job reaches the printer.
        QV_TRACE(0, "ParseFaxNumber filed! no fax number");
        return FaxIntake::NoRecipients;
    }
    if (count > kMaxFaxNumbers) {
        QV_TRACE(0, "ParseFaxNumber filed!");
        return FaxIntake::TooManyNumbers;
    }
    dev.FaxSettings[1] = 0;
    std::memset(dev.FaxSettings.data() + 2, 0, dev.FaxSettings.size() - 2);
    for (int i = 0; i < count; ++i) {
        BYTE* number = dev.FaxSettings.data() + 2 + i * kFaxNumberSize;
        if (!r.bytes(number, kFaxNumberSize)) {
            QV_TRACE(0, "read phone num %d failed!", i);
            QV_TRACE(0, "ParseFaxNumber filed!");
            return FaxIntake::ShortRead;
        }
        number[kFaxNumberSize - 1] = 0; // always a string within its block
        QV_TRACE(0, "read phone num:%d  %s", i, reinterpret_cast<const char*>(number));
    }
    dev.FaxSettings[1] = count;
    return FaxIntake::Ok;
}

FaxIntake ParseCoverInfo(platform::ByteReader& r, DWORD jobId, FAXJOBSTATE& job) {
    BYTE flag = r.u8();
    job.coverFlag = flag == 1 ? 1 : 0;
    std::memset(job.coverName, 0, sizeof job.coverName);
    if (!r.ok() || !r.bytes(job.coverName, kCoverNameFieldSize)) {
        job.coverFlag = 0;
        QV_TRACE(0, "ParseCoverInfo filed!");
        return FaxIntake::ShortRead;
    }
    // The name comes from a file the user can write, and the cover file is
    // read and deleted by it: only this job's own bare name is taken.
    if (job.coverFlag == 1 && FaxCoverFileName(jobId) != job.coverName) {
        QV_TRACE(0, "cover name %.32s refused, no cover page", job.coverName);
        job.coverFlag = 0;
        std::memset(job.coverName, 0, sizeof job.coverName);
    }
    return FaxIntake::Ok;
}

bool ParsePageHeaderInfo(platform::ByteReader&) { return true; }

} // namespace

const char* FaxIntakeName(FaxIntake result) {
    switch (result) {
    case FaxIntake::Ok: return "ok";
    case FaxIntake::NoWorkFolder: return "no work folder";
    case FaxIntake::Missing: return "missing";
    case FaxIntake::Unreadable: return "unreadable";
    case FaxIntake::Cancelled: return "cancelled";
    case FaxIntake::BadSignature: return "bad signature";
    case FaxIntake::NoRecipients: return "no recipients";
    case FaxIntake::TooManyNumbers: return "too many numbers";
    case FaxIntake::ShortRead: return "short read";
    }
    return "?";
}


FaxIntake ParseFaxInfo(std::span<const std::uint8_t> file, DWORD jobId, FAXDEVDATA& dev, FAXJOBSTATE& job) {
    if (file.empty()) {
        QV_TRACE(0, "PaseFlag filed!");
        return FaxIntake::Cancelled;
    }
    platform::ByteReader r(file);
    if (!PaseFlag(r)) {
        return FaxIntake::BadSignature;
    }
    if (FaxIntake n = ParseFaxNumber(r, dev); n != FaxIntake::Ok) {
        return n;
    }
    if (FaxIntake c = ParseCoverInfo(r, jobId, job); c != FaxIntake::Ok) {
        return c;
    }
    ParsePageHeaderInfo(r);
    return FaxIntake::Ok;
}

FaxIntake InitFaxParam(FaxPdev& pdev) {
    std::string folder = FaxWorkFolder();
    if (folder.empty()) {
        // Never fall back to the current folder: another file there would be
        // read and deleted in the job's name.
        QV_TRACE(0, "! InitFaxParam: no application data folder");
        return FaxIntake::NoWorkFolder;
    }
    std::string path = folder + FaxInfoFileName(pdev.jobId);
    OutputDebugStringA("============");
    OutputDebugStringA(path.c_str());

    std::vector<std::uint8_t> file;
    FaxFileRead read = ReadFaxFile(path, kInfoFileLimit, file);
    if (read == FaxFileRead::Missing) {
        QV_TRACE(0, "OpenFile %s  err %d !", path.c_str(), 2);
        return FaxIntake::Missing;
    }
    FaxIntake result = read == FaxFileRead::Ok ? ParseFaxInfo(file, pdev.jobId, pdev.dev, pdev.job)
                                               : FaxIntake::Unreadable;
    DeleteFaxFile(path);
    if (result == FaxIntake::Ok) {
        GetLocalTime(&pdev.job.jobTime);
    }
    return result;
}

BOOL InitFaxJob(FaxPdev& pdev) {
    QV_TRACE(0, "-> %s", " ****** InitFaxJob ******** ");
    BOOL ok = FALSE;
    FaxIntake intake = InitFaxParam(pdev);
    if (intake != FaxIntake::Ok) {
        QV_TRACE(0, "InitFaxParam failed!");
    } else if (!InitTiffLib(pdev)) {
        QV_TRACE(0, "InitTiffLib failed!");
    } else {
        ok = TRUE;
    }
    QV_TRACE(0, "TotalPage:(%d) res:(%d)  phoneNum:(%d)", static_cast<int>(pdev.job.pageTotal),
             static_cast<int>(pdev.dev.faxResolutionIndex), static_cast<int>(pdev.dev.FaxSettings[1]));
    return ok;
}
