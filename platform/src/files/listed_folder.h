// A folder of the machine resolved and listed once, for a call that looks
// up several names in it (the files of one driver, an INF and its companion):
// resolving each whole path again would walk every folder from the
// machine's root per name.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace platform {

class ListedFolder {
  public:
    // `windowsPath` in normal form ("C:\Dir\Sub").
    explicit ListedFolder(std::u16string windowsPath);

    // Where `name` lies in the folder, as resolving "<folder>\<name>" gives
    // it: the entry of that exact name, else the first equal without case,
    // else the name as written. False when the name is not acceptable or
    // the folder or the entry is a link. `regularFile` tells whether a
    // plain file lies there. `host` is the host path as text, for the
    // system calls that take it.
    bool Locate(const std::u16string& name, std::string& host, bool& regularFile) const;
    // A file this call put in the folder under `hostName`.
    void Added(const std::string& hostName);
    // The names listed, as on the host ("." and ".." among them).
    std::vector<std::string> Names() const;

  private:
    struct Entry {
        std::string name;
        bool regularFile;
        bool link;
    };
    std::u16string windows_;
    std::string host_;
    bool resolved_ = false;
    // Whether the folder was given in normal form, so that a plain name
    // below it is normal as it stands.
    bool normalForm_ = false;
    std::vector<Entry> entries_;
};

} // namespace platform
