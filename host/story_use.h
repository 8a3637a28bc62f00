// The steps of the main job's story on the installed queues: printing and faxing.
#pragma once

#include <string>

#include "story.h"

namespace zeruv_run {

// The built-in test page printed to the printer queue.
bool TestPageStory(Story& story, const std::u16string& printerQueue);

// A two-page document faxed to the fax queue; the recipient typed into the
// address book by the scripted user.
bool FaxStory(Story& story, const std::u16string& faxQueue);

} // namespace zeruv_run
