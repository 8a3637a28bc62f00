#include "report_page.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace zeruv_run {
namespace {

namespace fs = std::filesystem;

// Printed pages are scaled into this box, large enough to read their
// text; windows keep their own size, as on the screen.
constexpr int kPageWidth = 680;
constexpr int kPageHeight = 962;
// More machine differences than this start folded.
constexpr std::size_t kOpenDifferences = 12;

std::string Escaped(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default: out += c;
        }
    }
    return out;
}

// A path as an address: every byte but the plain ones and '/'
// percent-encoded, so a name with spaces, '#' or '?' still names the file.
std::string PercentEncoded(const std::string& path) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (const unsigned char c : path) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                           c == '-' || c == '_' || c == '.' || c == '~' || c == '/';
        if (plain) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

// A picture's address beside the page.
std::string PictureAddress(const std::string& file) {
    return PercentEncoded(std::string(kReportFolderName) + "/" + file);
}

struct PictureSize {
    int width = 0, height = 0;
};

// The width and height a PNG's header states; zero when the file is no PNG.
PictureSize PngSize(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::array<unsigned char, 24> head{};
    if (!in.read(reinterpret_cast<char*>(head.data()), head.size()))
        return {};
    static const unsigned char signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (!std::equal(std::begin(signature), std::end(signature), head.begin()) ||
        std::string(reinterpret_cast<const char*>(&head[12]), 4) != "IHDR")
        return {};
    auto bigEndian = [&](std::size_t at) {
        return static_cast<int>((std::uint32_t{head[at]} << 24 | std::uint32_t{head[at + 1]} << 16 |
                                 std::uint32_t{head[at + 2]} << 8 | head[at + 3]) &
                                0x7FFFFFFF);
    };
    return {bigEndian(16), bigEndian(20)};
}

// Windows at their own size; pages scaled down into the box.
PictureSize ShownSize(PictureSize size, bool page) {
    if (size.width <= 0 || size.height <= 0)
        return {};
    if (!page)
        return size;
    const double scale = std::min({1.0, static_cast<double>(kPageWidth) / size.width,
                                   static_cast<double>(kPageHeight) / size.height});
    return {std::max(1, static_cast<int>(size.width * scale + 0.5)),
            std::max(1, static_cast<int>(size.height * scale + 0.5))};
}

std::string Seconds(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f s", seconds);
    return text;
}

void WriteStep(std::ostream& page, const fs::path& machine, const StoryStep& step, std::size_t number) {
    page << "<li class=\"step " << (step.ok ? "ok" : "failed") << "\">\n<h3>" << number << ". "
         << Escaped(step.action) << " <span class=\"time\">" << Seconds(step.seconds) << "</span></h3>\n";
    if (step.ok)
        page << "<p class=\"result\">" << Escaped(step.result.empty() ? "done" : step.result) << "</p>\n";
    else
        page << "<p class=\"result\"><strong>Failed:</strong> "
             << Escaped(step.result.empty() ? "the step failed" : step.result) << "</p>\n";
    if (!step.pictures.empty()) {
        page << "<div class=\"pictures\">\n";
        for (const StoryPicture& picture : step.pictures) {
            const std::string address = Escaped(PictureAddress(picture.file));
            const PictureSize shown = ShownSize(PngSize(machine / kReportFolderName / picture.file), picture.page);
            page << "<figure><a href=\"" << address << "\"><img src=\"" << address << "\" alt=\""
                 << Escaped(picture.caption) << "\"";
            if (shown.width)
                page << " width=\"" << shown.width << "\" height=\"" << shown.height << "\"";
            page << "></a><figcaption>" << Escaped(picture.caption) << "</figcaption></figure>\n";
        }
        page << "</div>\n";
    }
    if (!step.spoolFiles.empty()) {
        page << "<table class=\"spool\"><tr><th>Job</th><th>Spool file</th><th>Bytes</th></tr>\n";
        for (const StorySpoolFile& spool : step.spoolFiles)
            page << "<tr><td>" << Escaped(spool.job) << "</td><td><code>" << Escaped(spool.windowsPath)
                 << "</code></td><td class=\"bytes\">" << spool.bytes << "</td></tr>\n";
        page << "</table>\n";
    }
    if (!step.machineDifferences.empty()) {
        const std::size_t count = step.machineDifferences.size();
        page << "<details class=\"differences\"" << (count <= kOpenDifferences ? " open" : "") << "><summary>";
        if (step.differencesTitle.empty())
            page << count << " machine difference" << (count == 1 ? "" : "s");
        else
            page << Escaped(step.differencesTitle);
        page << "</summary>\n<ul>\n";
        for (const std::string& line : step.machineDifferences)
            page << "<li>" << Escaped(line) << "</li>\n";
        page << "</ul></details>\n";
    }
    page << "</li>\n";
}

constexpr char kStyle[] = R"(body { font-family: sans-serif; margin: 1.5em; color: #222; background: #fff; }
h1 { font-size: 1.5em; }
h2 { font-size: 1.25em; border-bottom: 1px solid #999; padding-bottom: 0.2em; }
h3 { font-size: 1.05em; margin: 0.2em 0; }
ol.steps { list-style: none; padding: 0; }
li.step { border-left: 5px solid #3a7; padding: 0.3em 0.8em; margin: 0.8em 0; }
li.step.failed { border-left-color: #c22; background: #fdecec; }
.time { font-weight: normal; color: #666; }
.pictures { display: flex; flex-wrap: wrap; gap: 1em; align-items: flex-start; }
figure { margin: 0; display: table; }
figure img { border: 1px solid #bbb; display: block; }
figcaption { font-size: 0.85em; color: #444; display: table-caption; caption-side: bottom; }
table.spool { border-collapse: collapse; margin: 0.5em 0; }
table.spool td, table.spool th { border: 1px solid #ccc; padding: 0.2em 0.5em; text-align: left; }
td.bytes { text-align: right; }
details.differences { font-size: 0.9em; margin: 0.5em 0; }
)";

} // namespace

std::string ReportPageHtml(const fs::path& machine, const std::vector<StoryRun>& runs) {
    std::ostringstream page;
    page << "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
         << "<title>ZE-RUV package on this machine</title>\n<style>\n"
         << kStyle << "</style>\n</head>\n<body>\n<h1>ZE-RUV package on this machine</h1>\n"
         << "<p>Machine folder: <code>" << Escaped(machine.string()) << "</code></p>\n";
    for (std::size_t r = 0; r < runs.size(); ++r) {
        const StoryRun& run = runs[r];
        const bool ok = std::all_of(run.steps.begin(), run.steps.end(), [](const StoryStep& s) { return s.ok; });
        double seconds = 0;
        for (const StoryStep& step : run.steps)
            seconds += step.seconds;
        page << "<section class=\"run\">\n<h2>Run " << r + 1 << ": " << Escaped(run.title) << " <span class=\"time\">"
             << Seconds(seconds) << (ok ? "" : ", a step failed") << "</span></h2>\n<ol class=\"steps\">\n";
        for (std::size_t s = 0; s < run.steps.size(); ++s)
            WriteStep(page, machine, run.steps[s], s + 1);
        page << "</ol>\n</section>\n";
    }
    page << "</body>\n</html>\n";
    return page.str();
}

std::string FileAddress(const fs::path& file) {
    return "file://" + PercentEncoded(fs::absolute(file).lexically_normal().string());
}

fs::path WriteReportPage(const fs::path& machine, const std::vector<StoryRun>& runs, std::string& error) {
    const fs::path file = machine / "report.html";
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << ReportPageHtml(machine, runs);
    out.close();
    if (!out) {
        error = "cannot write " + file.string();
        return {};
    }
    return file;
}

} // namespace zeruv_run
