// What a story step keeps of a job the user sent (its spool file and a
// picture of every page, named in the step), and the documents the user
// prints from an application.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>

#include "platform/win_types.h"
#include "story.h"

namespace zeruv_run {

// What a page's picture shows, from its place in the job (from 0) and the
// job's page count.
using PageCaption = std::function<std::string(std::size_t page, std::size_t pages, const std::filesystem::path&)>;

// The job's spool file and the pictures of its pages ("<what>, page <n>
// as sent" unless `caption` says otherwise); false, with the step's result
// saying why, when a page has no picture. `pages`, when given, receives how
// many pages were pictured.
bool KeepJob(Story& story, StoryStep& step, DWORD jobId, const std::string& what, bool fax,
             std::size_t* pages = nullptr, const PageCaption& caption = {});

// A document of `pages` pages of text ("<title>, page <n> of <pages>" over
// a framed box) printed through GDI to `queue` as an application prints it:
// with the queue's settings, on both sides of the paper when `twoSided`.
// The job's id; 0 with `error` set when it did not print.
DWORD PrintTextDocument(const std::u16string& queue, const std::u16string& title, int pages, bool twoSided,
                        std::string& error);

} // namespace zeruv_run
