// Prints one document on the queue named by its first argument into a spool
// folder that holds only `<limit>` bytes: a size-limited tmpfs mounted over
// it in a mount namespace of this process alone. Writes `<count>` chunks of
// `<chunk>` bytes (chunk i filled with the letter 'a' + i) and puts into the
// file named by the second argument one line per call, "<ok> <written>
// <last error>", then "size <job size> <file size> <bytes match>".
// Usage: spooler_full_disk_writer QUEUE RESULTS LIMIT CHUNK COUNT
// Exit code 77 when this machine does not let the process mount a tmpfs.
#include <fstream>
#include <iterator>
#include <sched.h>
#include <string>
#include <sys/mount.h>
#include <vector>

#include "platform/paths.h"
#include "platform/spooler.h"
#include "platform/text.h"

namespace {

bool mountSmallSpoolFolder(const std::filesystem::path& folder, const std::string& limit) {
    if (::unshare(CLONE_NEWNS) != 0)
        return false;
    // Keep the mount in this namespace.
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return false;
    return ::mount("tmpfs", folder.c_str(), "tmpfs", 0, ("size=" + limit).c_str()) == 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 6)
        return 2;
    std::u16string queue = platform::ToUtf16(argv[1]), document = u"Full disk";
    const std::size_t chunk = std::stoul(argv[4]);
    const int count = std::stoi(argv[5]);

    std::u16string spoolFile = platform::SpoolFilePathOf(1);
    std::filesystem::path folder = platform::HostPath(spoolFile.substr(0, spoolFile.rfind(u'\\')));
    std::filesystem::create_directories(folder);
    if (!mountSmallSpoolFolder(folder, argv[3]))
        return 77;

    HANDLE printer = nullptr;
    if (!OpenPrinterW(queue.c_str(), &printer, nullptr))
        return 1;
    DOC_INFO_1W info{document.data(), nullptr, nullptr};
    DWORD id = StartDocPrinterW(printer, 1, reinterpret_cast<LPBYTE>(&info));
    if (!id)
        return 1;
    std::ofstream out(argv[2]);
    std::string reported; // what WritePrinter says reached the file
    for (int i = 0; i < count; ++i) {
        std::string bytes(chunk, static_cast<char>('a' + i));
        DWORD written = 0xFFFF;
        SetLastError(0);
        BOOL ok = WritePrinter(printer, bytes.data(), static_cast<DWORD>(bytes.size()), &written);
        out << (ok ? 1 : 0) << ' ' << written << ' ' << GetLastError() << '\n';
        reported += bytes.substr(0, written);
    }

    DWORD needed = 0;
    GetJobW(printer, id, 2, nullptr, 0, &needed);
    std::vector<BYTE> job(needed);
    if (!GetJobW(printer, id, 2, job.data(), needed, &needed))
        return 1;
    std::ifstream in(platform::HostPath(platform::SpoolFilePathOf(id)), std::ios::binary);
    std::string file(std::istreambuf_iterator<char>(in), {});
    out << "size " << reinterpret_cast<const JOB_INFO_2W*>(job.data())->Size << ' ' << file.size() << ' '
        << (file == reported ? 1 : 0) << '\n';
    BOOL ended = EndDocPrinter(printer);
    ClosePrinter(printer);
    return ended && out ? 0 : 1;
}
