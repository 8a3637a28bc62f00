#pragma once

#include <string>

// Copies a file over its target; when that fails, clears the target's
// attributes (a read-only target refuses to be replaced) and copies once
// more. False when the second copy fails too.
bool CopyFileWithRetry(const std::u16string& source, const std::u16string& target);
