#include "fax_job_files.h"

#include <algorithm>

#include "fax_tables.h"
#include "fax_files.h"
#include "platform/bytes.h"
#include "platform/files.h"
#include "platform/handles.h"
#include "platform/registry.h"
#include "platform/spooler.h"
#include "platform/text.h"
#include "platform/win_errors.h"

namespace faxfixture {
namespace {

constexpr std::size_t kField = 32;
constexpr char16_t kStagedJobValue[] = u"FaxFixtureJob";

void FixedText(platform::ByteWriter& w, const std::string& text) {
    std::string cut = text.substr(0, kField - 1);
    w.ascii(cut);
    w.zeros(kField - cut.size());
}

bool WriteMachineFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    DWORD written = 0;
    bool ok = bytes.empty() || (WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
                                written == bytes.size());
    return CloseHandle(file) && ok;
}

} // namespace

FaxJobInfo JobInfo(DWORD jobId, const std::vector<std::string>& numbers, bool withCover) {
    FaxJobInfo info;
    info.numbers = numbers;
    info.coverFlag = withCover ? 1 : 0;
    info.coverName = withCover ? FaxCoverFileName(jobId) : std::string();
    return info;
}

std::vector<std::uint8_t> EncodeFaxJobInfo(const FaxJobInfo& info) {
    std::vector<std::uint8_t> out;
    platform::ByteWriter w(out);
    w.ascii(info.signature);
    w.u8(static_cast<std::uint8_t>(info.numbers.size()));
    for (const std::string& number : info.numbers) {
        FixedText(w, number);
    }
    w.u8(info.coverFlag);
    FixedText(w, info.coverName);
    return out;
}

std::vector<std::uint8_t> CoverPage(int paperIndex, int resolutionIndex) {
    const auto width = static_cast<std::size_t>(faxtables::kFaxPageSizes[paperIndex][resolutionIndex].width);
    const auto height = static_cast<std::size_t>(faxtables::FaxGrayPageHeight(paperIndex, resolutionIndex));
    std::vector<std::uint8_t> page(width * height, 255);
    std::fill_n(page.begin(), width * (height / 8), 0);
    return page;
}

bool WriteFaxJobFiles(DWORD jobId, const std::vector<std::uint8_t>& info, const std::vector<std::uint8_t>& cover) {
    std::string folder = FaxWorkFolder();
    if (folder.empty()) {
        return false;
    }
    // The cover first: the information file names it and is what the driver looks for.
    if (!cover.empty() && !WriteMachineFile(folder + FaxCoverFileName(jobId), cover)) {
        return false;
    }
    return WriteMachineFile(folder + FaxInfoFileName(jobId), info);
}

// The value: "1" or "0" for the cover, then each number, all ended by "|".
DWORD StageFaxJob(const std::u16string& queue, const StagedFaxJob& job) {
    std::string text = job.cover ? "1|" : "0|";
    for (const std::string& number : job.numbers) {
        text += number.substr(0, kField - 1) + "|";
    }
    std::u16string wide = platform::ToUtf16(text);
    std::vector<BYTE> data;
    platform::ByteWriter w(data);
    w.u16string(wide);
    w.u16le(0);
    HANDLE printer = nullptr;
    PRINTER_DEFAULTSW access{nullptr, nullptr, PRINTER_ACCESS_ADMINISTER};
    if (!OpenPrinterW(queue.c_str(), &printer, &access)) {
        return GetLastError();
    }
    DWORD rc = SetPrinterDataW(printer, kStagedJobValue, REG_SZ, data.data(), static_cast<DWORD>(data.size()));
    ClosePrinter(printer);
    return rc;
}

bool ReadStagedFaxJob(HANDLE printer, StagedFaxJob& job) {
    DWORD type = 0;
    DWORD needed = 0;
    GetPrinterDataW(printer, kStagedJobValue, &type, nullptr, 0, &needed);
    if (needed == 0 || needed > 64 * 1024) {
        return false;
    }
    std::vector<BYTE> data(needed);
    if (GetPrinterDataW(printer, kStagedJobValue, &type, data.data(), needed, &needed) != ERROR_SUCCESS ||
        type != REG_SZ) {
        return false;
    }
    platform::ByteReader r(data.data(), needed);
    std::u16string wide = r.u16string(needed / 2);
    std::string text = platform::ToUtf8(wide.c_str());
    job = {};
    std::size_t start = 0;
    for (std::size_t bar = text.find('|'); bar != std::string::npos; bar = text.find('|', start)) {
        std::string field = text.substr(start, bar - start);
        if (start == 0) {
            job.cover = field == "1";
        } else {
            job.numbers.push_back(field);
        }
        start = bar + 1;
    }
    return start > 0;
}

} // namespace faxfixture
