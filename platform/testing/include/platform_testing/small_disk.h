// A small disk for tests of what a full disk does: a tmpfs of a given size
// mounted on a folder (of a test machine, or as the machine folder itself),
// unmounted when the object goes. Mounting needs the rights to mount; where
// they are missing, mounted() is false and the test skips.
#pragma once

#include <cstdint>
#include <filesystem>

namespace platform_testing {

class SmallDisk {
public:
    SmallDisk(const std::filesystem::path& folder, std::uint64_t bytes);
    ~SmallDisk();
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool mounted() const { return mounted_; }
    // Mounts it again read-only, as a write-protected disk; false when it
    // cannot be (a file still open for writing on it).
    bool MakeReadOnly();

private:
    std::filesystem::path folder_;
    bool mounted_ = false;
};

} // namespace platform_testing
