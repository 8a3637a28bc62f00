// Loading and saving whole CfgFileLib files.
#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <new>
#include <string>
#include <unistd.h>

#include "cfgfile/cfg_file_lib.h"
#include "cfgfile/cfg_text.h"
#include "platform/paths.h"

namespace printprops {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kMaxPathChars = 260; // MAX_PATH, terminator included

fs::path HostFileOf(std::u16string_view path) {
    if (path.empty() || path.size() >= kMaxPathChars)
        return {};
    return platform::HostPath(path);
}

bool ReadWholeFile(const fs::path& host, std::vector<std::uint8_t>& bytes) {
    // Opened for reading and writing, so a file we could not save later is refused now.
    std::fstream file(host, std::ios::in | std::ios::out | std::ios::binary);
    if (!file)
        return false;
    file.seekg(0, std::ios::end);
    std::streamoff size = file.tellg();
    if (size < 0)
        return false;
    file.seekg(0, std::ios::beg);
    bytes.resize(static_cast<std::size_t>(size));
    return bytes.empty() || file.read(reinterpret_cast<char*>(bytes.data()), size);
}

// A name no other save of this process or another one uses at the same time.
fs::path TemporaryBeside(const fs::path& host) {
    static std::atomic<unsigned> counter{0};
    std::string suffix(1, '.');
    suffix += std::to_string(::getpid());
    suffix += '.';
    suffix += std::to_string(counter++);
    suffix += ".tmp";
    fs::path temp = host;
    temp += suffix;
    return temp;
}

bool WriteAndReplace(const fs::path& host, const std::string& text) {
    fs::path temp = TemporaryBeside(host);
    bool written;
    {
        std::ofstream out(temp, std::ios::out | std::ios::trunc | std::ios::binary);
        written = out.write(text.data(), static_cast<std::streamsize>(text.size())).flush().good();
        out.close();
        written = written && !out.fail();
    }
    std::error_code ec;
    if (written) {
        fs::rename(temp, host, ec);
        if (!ec)
            return true;
    }
    fs::remove(temp, ec);
    return false;
}

std::unique_ptr<CfgDocument> LoadExisting(std::u16string_view path, const fs::path& host) {
    std::vector<std::uint8_t> bytes;
    if (!ReadWholeFile(host, bytes))
        return nullptr;
    auto document = std::make_unique<CfgDocument>();
    document->path = std::u16string(path);
    document->damaged = ParseCfgText(bytes, document->root) == CfgParseResult::Damaged;
    return document;
}

// Room for the whole text at once: 512 bytes per object plus its payload.
std::size_t EstimateText(const CfgObject& object) {
    std::size_t size = 512 + static_cast<std::size_t>(std::max(object.len, 0));
    for (const auto& child : object.children)
        size += EstimateText(*child);
    return size;
}

} // namespace

std::unique_ptr<CfgDocument> LoadFile(std::u16string_view path) {
    try {
        fs::path host = HostFileOf(path);
        if (host.empty())
            return nullptr;
        std::error_code ec;
        if (!fs::exists(host, ec) && !CreateDefaultFile(path))
            return nullptr;
        return LoadExisting(path, host);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

bool CreateDefaultFile(std::u16string_view path) {
    try {
        fs::path host = HostFileOf(path);
        if (host.empty())
            return false;
        // Opened for appending first, to prove the file can be made at all.
        if (!std::ofstream(host, std::ios::app | std::ios::binary))
            return false;
        CfgDocument document;
        document.path = std::u16string(path);
        document.root = std::make_unique<CfgObject>();
        document.root->name = "cfgobj";
        document.root->type = "null";
        static const char version[] = "1.001"; // written with its terminating zero
        return CCfgFileLib().AddChild(document.root.get(), u"version", "string", version, sizeof version) &&
               SaveFile(&document);
    } catch (const std::bad_alloc&) {
        return false;
    }
}

bool SaveFile(const CfgDocument* document) {
    if (!document)
        return false;
    try {
        fs::path host = HostFileOf(document->path);
        if (host.empty())
            return false;
        std::string text;
        if (document->root) {
            text.reserve(EstimateText(*document->root));
            AppendCfgText(*document->root, text);
        }
        return WriteAndReplace(host, text);
    } catch (const std::bad_alloc&) {
        return false;
    }
}

void FreeFile(std::unique_ptr<CfgDocument> document) { document.reset(); }

} // namespace printprops
