// What a story step keeps of a job the user sent: its spool file and a
// picture of every page, named in the step.
#pragma once

#include <cstddef>
#include <string>

#include "platform/win_types.h"
#include "story.h"

namespace zeruv_run {

// The job's spool file and the pictures of its pages ("<what>, page <n>
// as sent"); false, with the step's result saying why, when a page has no
// picture. `pages`, when given, receives how many pages were pictured.
bool KeepJob(Story& story, StoryStep& step, DWORD jobId, const std::string& what, bool fax,
             std::size_t* pages = nullptr);

} // namespace zeruv_run
