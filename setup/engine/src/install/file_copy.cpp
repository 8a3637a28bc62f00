#include "setup_engine/file_copy.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "platform/files.h"
#include "platform/text.h"
#include "platform/win_errors.h"

namespace {

struct CopyRecord {
    std::mutex lock;
    bool running = false;
    std::vector<std::u16string> files, folders;
    DWORD fault = ERROR_SUCCESS;
    std::u16string faultTarget;
};

CopyRecord& Record() {
    static CopyRecord record;
    return record;
}

// Starts or ends the record (the lock held): no file or folder noted.
void Restart(CopyRecord& record, bool running) {
    record.running = running;
    record.files.clear();
    record.folders.clear();
}

bool IsWriteFault(DWORD error) {
    return error == ERROR_DISK_FULL || error == ERROR_ACCESS_DENIED ||
           error == ERROR_WRITE_FAULT;
}

bool Exists(const std::u16string& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

} // namespace

bool CopyFileWithRetry(const std::u16string& source, const std::u16string& target) {
    const bool existed = Exists(target);
    bool copied = CopyFileW(source.c_str(), target.c_str(), FALSE) != FALSE;
    if (!copied) {
        SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_NORMAL);
        copied = CopyFileW(source.c_str(), target.c_str(), FALSE) != FALSE;
    }
    const DWORD error = copied ? ERROR_SUCCESS : GetLastError();
    CopyRecord& record = Record();
    std::lock_guard guard(record.lock);
    if (record.running) {
        if (copied && !existed)
            record.files.push_back(target);
        // A copy that could not write stops the install: a full disk, or a
        // target that stays read-only. A source the medium does not have is
        // passed over, as is a file copied onto itself (sharing violation).
        if (!copied && record.fault == ERROR_SUCCESS && Exists(source) && IsWriteFault(error)) {
            record.fault = error;
            record.faultTarget = target;
        }
    }
    SetLastError(error);
    return copied;
}

void StartCopyRecord() {
    CopyRecord& record = Record();
    std::lock_guard guard(record.lock);
    Restart(record, true);
    record.fault = ERROR_SUCCESS;
    record.faultTarget.clear();
}

void NoteCreatedFolder(const std::u16string& folder) {
    CopyRecord& record = Record();
    std::lock_guard guard(record.lock);
    if (record.running)
        record.folders.push_back(folder);
}

void NoteWriteFault(DWORD error) {
    CopyRecord& record = Record();
    std::lock_guard guard(record.lock);
    if (record.running && error == ERROR_DISK_FULL && record.fault == ERROR_SUCCESS)
        record.fault = error;
}

DWORD CopyFault() {
    CopyRecord& record = Record();
    std::lock_guard guard(record.lock);
    return record.fault;
}

const std::u16string& CopyFaultTarget() { return Record().faultTarget; }

namespace {

void DeleteRecordedFile(const std::u16string& file) {
    SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileW(file.c_str());
}

} // namespace

void UndoRecordedCopiesOutside(const std::u16string& folder) {
    CopyRecord& record = Record();
    std::lock_guard guard(record.lock);
    const std::u16string prefix = platform::FoldCase(folder + u"\\");
    std::erase_if(record.files, [&](const std::u16string& file) {
        if (platform::FoldCase(file).starts_with(prefix))
            return false;
        DeleteRecordedFile(file);
        return true;
    });
}

void UndoRecordedCopies() {
    CopyRecord& record = Record();
    std::lock_guard guard(record.lock);
    for (const std::u16string& file : record.files)
        DeleteRecordedFile(file);
    // Deeper folders have longer paths: they go before the ones above them.
    std::sort(record.folders.begin(), record.folders.end(),
              [](const std::u16string& a, const std::u16string& b) { return a.size() > b.size(); });
    for (const std::u16string& folder : record.folders)
        RemoveDirectoryW(folder.c_str());
    Restart(record, false);
}

void EndCopyRecord() {
    CopyRecord& record = Record();
    std::lock_guard guard(record.lock);
    Restart(record, false);
}
