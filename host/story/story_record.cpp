#include "story_record.h"

#include <pugixml.hpp>

#include <system_error>

namespace zeruv_run {

std::vector<StoryRun> LoadStoryRuns(const std::filesystem::path& file) {
    std::vector<StoryRun> runs;
    ReadStoryRuns(file, runs);
    return runs;
}

bool ReadStoryRuns(const std::filesystem::path& file, std::vector<StoryRun>& runs) {
    runs.clear();
    std::error_code ec;
    if (!std::filesystem::exists(file, ec))
        return true;
    pugi::xml_document doc;
    if (!doc.load_file(file.c_str()) || !doc.child("story"))
        return false;
    for (const pugi::xml_node runNode : doc.child("story").children("run")) {
        StoryRun run;
        run.title = runNode.attribute("title").value();
        for (const pugi::xml_node stepNode : runNode.children("step")) {
            StoryStep step;
            step.action = stepNode.attribute("action").value();
            step.result = stepNode.attribute("result").value();
            step.ok = stepNode.attribute("ok").as_bool();
            step.seconds = stepNode.attribute("seconds").as_double();
            for (const pugi::xml_node p : stepNode.children("picture"))
                step.pictures.push_back(
                    {p.attribute("file").value(), p.attribute("caption").value(), p.attribute("page").as_bool()});
            for (const pugi::xml_node s : stepNode.children("spool-file"))
                step.spoolFiles.push_back(
                    {s.attribute("job").value(), s.attribute("path").value(), s.attribute("bytes").as_ullong()});
            for (const pugi::xml_node d : stepNode.children("difference"))
                step.machineDifferences.push_back(d.text().get());
            step.differencesTitle = stepNode.attribute("differences").value();
            run.steps.push_back(std::move(step));
        }
        runs.push_back(std::move(run));
    }
    return true;
}

bool SaveStoryRuns(const std::filesystem::path& file, const std::vector<StoryRun>& runs, std::string& error) {
    pugi::xml_document doc;
    pugi::xml_node story = doc.append_child("story");
    for (const StoryRun& run : runs) {
        pugi::xml_node runNode = story.append_child("run");
        runNode.append_attribute("title") = run.title.c_str();
        for (const StoryStep& step : run.steps) {
            pugi::xml_node stepNode = runNode.append_child("step");
            stepNode.append_attribute("action") = step.action.c_str();
            stepNode.append_attribute("result") = step.result.c_str();
            stepNode.append_attribute("ok") = step.ok;
            stepNode.append_attribute("seconds") = step.seconds;
            if (!step.differencesTitle.empty())
                stepNode.append_attribute("differences") = step.differencesTitle.c_str();
            for (const StoryPicture& picture : step.pictures) {
                pugi::xml_node p = stepNode.append_child("picture");
                p.append_attribute("file") = picture.file.c_str();
                p.append_attribute("caption") = picture.caption.c_str();
                if (picture.page)
                    p.append_attribute("page") = true;
            }
            for (const StorySpoolFile& spool : step.spoolFiles) {
                pugi::xml_node s = stepNode.append_child("spool-file");
                s.append_attribute("job") = spool.job.c_str();
                s.append_attribute("path") = spool.windowsPath.c_str();
                s.append_attribute("bytes") = static_cast<unsigned long long>(spool.bytes);
            }
            for (const std::string& line : step.machineDifferences)
                stepNode.append_child("difference").text() = line.c_str();
        }
    }
    // A run that stops while saving leaves the earlier record whole.
    std::filesystem::path partial = file;
    partial += ".partial";
    if (!doc.save_file(partial.c_str(), "  ", pugi::format_default, pugi::encoding_utf8)) {
        error = "cannot write " + partial.string();
        return false;
    }
    std::error_code ec;
    std::filesystem::rename(partial, file, ec);
    if (ec) {
        error = "cannot write " + file.string() + ": " + ec.message();
        return false;
    }
    return true;
}

} // namespace zeruv_run
