// The report page of the main job: written from a hand-made story (escaping,
// relative pictures, a failed step, the record a later run reads), and from
// the real main command's install and uninstall on a temporary machine,
// opened in headless Chromium, where every picture it names must load.
#include <gtest/gtest.h>

#include <cairo.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "platform/registry.h"
#include "platform_testing/programs.h"
#include "platform_testing/temp_machine.h"
#include "report_page.h"
#include "story.h"
#include "story_record.h"
#include "story_report.h"

namespace fs = std::filesystem;

namespace {

std::string ReadText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WritePng(const fs::path& file, int width, int height) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    cairo_surface_write_to_png(surface, file.c_str());
    cairo_surface_destroy(surface);
}

// Every value of the page's `attribute="..."`, in order.
std::vector<std::string> Attributes(const std::string& page, const std::string& attribute) {
    std::vector<std::string> values;
    const std::regex pattern(" " + attribute + "=\"([^\"]*)\"");
    for (auto it = std::sregex_iterator(page.begin(), page.end(), pattern); it != std::sregex_iterator(); ++it)
        values.push_back((*it)[1].str());
    return values;
}

// What a page must never hold: a script, or anything fetched from elsewhere.
void ExpectSelfContained(const std::string& page) {
    EXPECT_EQ(page.find("<script"), std::string::npos);
    for (const std::string& attribute : {"src", "href"})
        for (const std::string& address : Attributes(page, attribute)) {
            EXPECT_EQ(address.find(':'), std::string::npos) << address;
            EXPECT_NE(address.front(), '/') << address;
        }
    EXPECT_EQ(page.find("url("), std::string::npos);
    EXPECT_EQ(page.find("@import"), std::string::npos);
}

class ReportPage : public ::testing::Test {
protected:
    void SetUp() override {
        std::string name = (fs::temp_directory_path() / "zeruv-report-XXXXXX").string();
        ASSERT_NE(::mkdtemp(name.data()), nullptr);
        machine_ = name;
        fs::create_directories(machine_ / "report");
    }
    void TearDown() override { fs::remove_all(machine_); }

    // An install that showed a wizard page and printed a page, then a
    // step that failed, with text a page must not take as markup.
    std::vector<zeruv_run::StoryRun> HandMadeRuns() {
        WritePng(machine_ / "report" / "wizard page #1.png", 300, 200);
        WritePng(machine_ / "report" / "cover settings.png", 720, 520);
        WritePng(machine_ / "report" / "job-1-page-1.png", 850, 1200);
        zeruv_run::StoryStep install;
        install.action = "The user installs <the package> & \"clicks\" 'Next'";
        install.result = "printer queue \"A & B\"";
        install.ok = true;
        install.seconds = 12.34;
        install.pictures = {{"wizard page #1.png", "The <main> page"},
                            {"cover settings.png", "A wide dialog"},
                            {"job-1-page-1.png", "Page 1 as sent", true}};
        install.spoolFiles = {{"the test page", "C:\\Windows\\System32\\spool\\PRINTERS\\00001.SPL", 74498}};
        install.machineDifferences = {"file: added C:\\x<y>", "registry: added key HKLM\\A&B"};
        install.differencesTitle = "What the install changed: 2 kinds <of thing>";
        zeruv_run::StoryStep fax;
        fax.action = "The user faxes";
        fax.result = "the address book did not <open>";
        fax.ok = false;
        fax.seconds = 0.04;
        return {{"Installed & used", {install, fax}}};
    }

    fs::path machine_;
};

TEST_F(ReportPage, ShowsEveryStepEscapedWithItsPicturesBesideThePage) {
    const std::string page = zeruv_run::ReportPageHtml(machine_, HandMadeRuns());
    ExpectSelfContained(page);
    // Text is text: nothing of the story becomes markup.
    EXPECT_NE(page.find("The user installs &lt;the package&gt; &amp; &quot;clicks&quot; &#39;Next&#39;"),
              std::string::npos);
    EXPECT_NE(page.find("printer queue &quot;A &amp; B&quot;"), std::string::npos);
    EXPECT_NE(page.find("<li>registry: added key HKLM\\A&amp;B</li>"), std::string::npos);
    EXPECT_NE(page.find("<summary>What the install changed: 2 kinds &lt;of thing&gt;</summary>"), std::string::npos);
    EXPECT_EQ(page.find("<the package>"), std::string::npos);
    EXPECT_EQ(page.find("<main>"), std::string::npos);

    // Thumbnails link to the full picture, by an address relative to the page.
    const std::vector<std::string> pictures{"report/wizard%20page%20%231.png", "report/cover%20settings.png",
                                            "report/job-1-page-1.png"};
    EXPECT_EQ(Attributes(page, "src"), pictures);
    EXPECT_EQ(Attributes(page, "href"), pictures);
    // Windows at their size, however wide; a page scaled to be read on a screen.
    EXPECT_EQ(Attributes(page, "width"), (std::vector<std::string>{"300", "720", "680"}));
    EXPECT_EQ(Attributes(page, "height"), (std::vector<std::string>{"200", "520", "960"}));

    EXPECT_NE(page.find("12.3 s"), std::string::npos);
    EXPECT_NE(page.find("<td><code>C:\\Windows\\System32\\spool\\PRINTERS\\00001.SPL</code></td><td "
                        "class=\"bytes\">74498</td>"),
              std::string::npos);
    // The failed step is marked as failed, with its words.
    EXPECT_NE(page.find("<li class=\"step failed\">\n<h3>2. The user faxes"), std::string::npos);
    EXPECT_NE(page.find("<strong>Failed:</strong> the address book did not &lt;open&gt;"), std::string::npos);
    EXPECT_EQ(page.find("<li class=\"step failed\">\n<h3>1."), std::string::npos);
}

TEST_F(ReportPage, RecordKeepsEveryStepAsTheRunLeftIt) {
    std::vector<zeruv_run::StoryRun> runs = HandMadeRuns();
    runs.push_back({"Uninstalled", {}});
    runs[0].steps[1].result = "Übertragung <fehlgeschlagen> \"5551234\"";
    const fs::path record = machine_ / "report" / "story.xml";
    std::string error;
    ASSERT_TRUE(zeruv_run::SaveStoryRuns(record, runs, error)) << error;
    const std::vector<zeruv_run::StoryRun> loaded = zeruv_run::LoadStoryRuns(record);
    // The page from the record is the page from the runs themselves.
    EXPECT_EQ(zeruv_run::ReportPageHtml(machine_, loaded), zeruv_run::ReportPageHtml(machine_, runs));
    ASSERT_EQ(loaded.size(), 2u);
    EXPECT_EQ(loaded[0].steps[1].result, runs[0].steps[1].result);
    EXPECT_EQ(loaded[0].steps[0].seconds, runs[0].steps[0].seconds);
    EXPECT_FALSE(fs::exists(record.string() + ".partial"));

    std::ofstream(machine_ / "report" / "broken.xml") << "<story><run title=";
    EXPECT_TRUE(zeruv_run::LoadStoryRuns(machine_ / "report" / "broken.xml").empty());
    EXPECT_TRUE(zeruv_run::LoadStoryRuns(machine_ / "report" / "missing.xml").empty());
}

// A later run on the same machine adds its steps to the page; a fresh
// machine (no registry database yet) starts a fresh record.
TEST_F(ReportPage, LaterRunsAddTheirStepsAndAFreshMachineStartsOver) {
    auto run = [&](const std::string& title, bool ok) {
        std::ostringstream out, err;
        zeruv_run::Story story(out, err, machine_ / "report");
        {
            zeruv_run::StoryReport report(story, machine_, title, out, err);
            story.Step("The user does " + title, [&](zeruv_run::StoryStep&) { return ok; });
        }
        return out.str();
    };
    const std::string first = run("the first run", false);
    // The page is named on the command's last line, also after a failed step.
    const std::string last = first.substr(first.rfind('\n', first.size() - 2) + 1);
    EXPECT_EQ(last, "Report: " + zeruv_run::FileAddress(machine_ / "report.html") + "\n");
    EXPECT_EQ(last.rfind("Report: file:///", 0), 0u);
    EXPECT_NE(ReadText(machine_ / "report.html").find("<li class=\"step failed\">"), std::string::npos);

    std::ofstream(machine_ / "machine.db") << "a machine";
    run("the second run", true);
    std::string page = ReadText(machine_ / "report.html");
    const auto firstRun = page.find("Run 1: the first run"), secondRun = page.find("Run 2: the second run");
    EXPECT_NE(firstRun, std::string::npos);
    EXPECT_NE(secondRun, std::string::npos);
    EXPECT_LT(firstRun, secondRun);

    fs::remove(machine_ / "machine.db");
    run("the third run", true);
    page = ReadText(machine_ / "report.html");
    EXPECT_NE(page.find("Run 1: the third run"), std::string::npos);
    EXPECT_EQ(page.find("the first run"), std::string::npos);
    EXPECT_EQ(page.find("Run 2"), std::string::npos);
}

// A damaged record of the earlier runs, as a full disk, a killed editor or
// another program leaves it: the main command says so once, keeps the
// damaged file aside as it was, and the report starts again with this run;
// the next run adds to the new record without a word about it.
TEST(ReportRecord, ADamagedRecordIsSaidOnceKeptAsideAndStartedAgain) {
    platform_testing::TempMachine machine;
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Earlier", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                              nullptr),
              ERROR_SUCCESS); // an earlier run's machine, not a fresh one
    RegCloseKey(key);
    const fs::path record = machine.root() / "report" / "story.xml";
    const std::string bin = platform_testing::BuildBinDir().string();
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"cut short", "<story><run title=\"The package installed and used in English\"><step action=\"The us"},
        {"emptied", ""},
        {"not XML", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)},
        {"another document", "<?xml version=\"1.0\"?><html><body>story</body></html>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::create_directories(record.parent_path());
        fs::remove(record.string() + ".damaged");
        std::ofstream(record, std::ios::binary | std::ios::trunc) << c.bytes;
        const platform_testing::ProgramRun first =
            platform_testing::RunBuiltProgramCapturing("zeruv-run", {bin, "--uninstall"});
        const std::string said = "zeruv-run: the record of the earlier runs " + record.string() +
                                 " is damaged, kept as story.xml.damaged; the report page starts again with this run\n";
        ASSERT_NE(first.err.find(said), std::string::npos) << first.err;
        EXPECT_EQ(first.err.find("damaged", first.err.find(said) + said.size()), std::string::npos) << first.err;
        EXPECT_EQ(ReadText(record.string() + ".damaged"), c.bytes);
        EXPECT_EQ(zeruv_run::LoadStoryRuns(record).size(), 1u);
        EXPECT_NE(first.out.find("Report: "), std::string::npos) << first.out;
    }
    const platform_testing::ProgramRun next =
        platform_testing::RunBuiltProgramCapturing("zeruv-run", {bin, "--uninstall"});
    EXPECT_EQ(next.err.find("damaged"), std::string::npos) << next.err;
    EXPECT_EQ(zeruv_run::LoadStoryRuns(record).size(), 2u);
}

TEST(ReportPageAddress, NamesThePageForABrowser) {
    EXPECT_EQ(zeruv_run::FileAddress("/home/a b/m#1/report.html"), "file:///home/a%20b/m%231/report.html");
}

// The browser the test opens the page in; empty when it is not installed.
fs::path Chromium() {
    for (const char* name : {"chromium-headless-shell", "chromium"}) {
        const char* path = std::getenv("PATH");
        std::istringstream folders(path ? path : "/usr/bin");
        for (std::string folder; std::getline(folders, folder, ':');) {
            const fs::path candidate = fs::path(folder) / name;
            if (::access(candidate.c_str(), X_OK) == 0)
                return candidate;
        }
    }
    return {};
}

int RunChromium(const fs::path& chromium, const std::vector<std::string>& args, const fs::path& output) {
    std::string command = "'" + chromium.string() + "' --headless --no-sandbox --disable-gpu";
    for (const std::string& arg : args)
        command += " '" + arg + "'";
    command += " >'" + output.string() + "' 2>'" + output.string() + ".log'";
    return std::system(command.c_str());
}

// The page the browser checks the report with: the report in a frame, and
// a line for each of its pictures (its address, whether it loaded, its
// width) and for anything it fetched from outside its folder.
constexpr char kCheckingPage[] = R"(<!DOCTYPE html>
<html><body><iframe id="report" src="REPORT" width="1200" height="800"></iframe><pre id="found">not loaded</pre>
<script>
document.getElementById('report').addEventListener('load', function () {
  var lines = [];
  var images = this.contentDocument.images;
  for (var i = 0; i < images.length; ++i)
    lines.push('picture ' + images[i].getAttribute('src') + ' ' + images[i].complete + ' ' + images[i].naturalWidth);
  var fetched = this.contentWindow.performance.getEntriesByType('resource');
  for (var j = 0; j < fetched.length; ++j)
    if (fetched[j].name.indexOf('file:') !== 0) lines.push('fetched ' + fetched[j].name);
  document.getElementById('found').textContent = lines.join('\n');
});
</script></body></html>
)";

TEST(ReportPageInBrowser, InstallAndUninstallShowEveryPicture) {
    platform_testing::TempMachine machine;
    const std::string bin = platform_testing::BuildBinDir().string();
    const platform_testing::ProgramRun install = platform_testing::RunBuiltProgramCapturing("zeruv-run", {bin});
    ASSERT_EQ(install.exitCode, 0) << install.out << install.err;
    const platform_testing::ProgramRun uninstall =
        platform_testing::RunBuiltProgramCapturing("zeruv-run", {bin, "--uninstall"});
    ASSERT_EQ(uninstall.exitCode, 0) << uninstall.out << uninstall.err;
    const fs::path reportFile = machine.root() / "report.html";
    for (const std::string& out : {install.out, uninstall.out})
        EXPECT_TRUE(out.ends_with("\nReport: " + zeruv_run::FileAddress(reportFile) + "\n")) << out;

    const std::string page = ReadText(reportFile);
    ExpectSelfContained(page);
    EXPECT_NE(page.find("Run 1: The package installed and used in English"), std::string::npos);
    EXPECT_NE(page.find("Run 2: The package uninstalled"), std::string::npos);
    EXPECT_EQ(page.find("step failed"), std::string::npos);
    // What the install changed, by kind; what the uninstall left, as expected.
    EXPECT_TRUE(std::regex_search(page, std::regex("<summary>What the install changed, against the fresh machine: "
                                                   "\\d+ kinds</summary>")));
    EXPECT_NE(page.find("<summary>Left by design, as expected: "), std::string::npos);
    const std::vector<std::string> pictures = Attributes(page, "src");
    ASSERT_FALSE(pictures.empty());
    EXPECT_NE(page.find("<table class=\"spool\">"), std::string::npos);

    const fs::path chromium = Chromium();
    if (chromium.empty())
        GTEST_SKIP() << "chromium-headless-shell is not installed (./scripts/install-deps.sh installs it): "
                        "the report page was not opened in a browser";
    // What the browser saw stays in the build folder for a person to look at.
    const fs::path output = platform_testing::BuildBinDir().parent_path() / "test-output" / "report-page";
    fs::create_directories(output);
    const fs::path checking = machine.root() / "check-report.html";
    std::string checkingPage = kCheckingPage;
    checkingPage.replace(checkingPage.find("REPORT"), 6, "report.html");
    std::ofstream(checking) << checkingPage;
    ASSERT_EQ(RunChromium(chromium,
                          {"--allow-file-access-from-files", "--virtual-time-budget=10000", "--dump-dom",
                           zeruv_run::FileAddress(checking)},
                          output / "checked.html"),
              0)
        << ReadText(output / "checked.html.log");
    // What the checking page found, as the browser left it.
    const std::string dom = ReadText(output / "checked.html");
    const auto found = dom.find("<pre id=\"found\">"), foundEnd = dom.find("</pre>", found);
    ASSERT_NE(foundEnd, std::string::npos) << dom;
    const std::string checked = dom.substr(found, foundEnd - found);
    std::vector<std::string> loaded;
    const std::regex picture(R"(picture (\S+) (\w+) (\d+))");
    for (auto it = std::sregex_iterator(checked.begin(), checked.end(), picture); it != std::sregex_iterator(); ++it) {
        loaded.push_back((*it)[1].str());
        EXPECT_EQ((*it)[2].str(), "true") << (*it)[1];
        EXPECT_GT(std::stoi((*it)[3].str()), 0) << (*it)[1] << " did not load";
    }
    EXPECT_EQ(loaded, pictures) << checked;
    EXPECT_EQ(checked.find("fetched "), std::string::npos) << checked;

    const fs::path screenshot = output / "report.png";
    fs::remove(screenshot);
    ASSERT_EQ(RunChromium(chromium,
                          {"--window-size=1280,2400", "--hide-scrollbars", "--virtual-time-budget=10000",
                           "--screenshot=" + screenshot.string(), zeruv_run::FileAddress(reportFile)},
                          output / "screenshot.txt"),
              0)
        << ReadText(output / "screenshot.txt.log");
    EXPECT_GT(fs::file_size(screenshot), 10000u) << screenshot;
}

} // namespace
