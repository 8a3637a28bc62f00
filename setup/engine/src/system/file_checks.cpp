/*
 * Tests a path's existence by whether its attributes can be read.
 */
#include "system/file_checks.h"

#include "platform/files.h"

bool PathExists(const std::u16string& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }
