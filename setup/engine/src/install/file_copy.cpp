#include "setup_engine/file_copy.h"

#include "platform/files.h"

bool CopyFileWithRetry(const std::u16string& source, const std::u16string& target) {
    if (CopyFileW(source.c_str(), target.c_str(), FALSE))
        return true;
    SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_NORMAL);
    return CopyFileW(source.c_str(), target.c_str(), FALSE) != FALSE;
}
