#include "help_context.h"

#include <iterator>

#include "faxcontacts_globals.h"
#include "fax_trace.h"
#include "platform/format.h"

namespace {

struct HelpPair {
    int control;
    int context;
};

// Searched from the top: the first pair of a control wins.
constexpr HelpPair kHelpContexts[] = {
    {1035, 4001}, {1036, 4002}, {1038, 4003}, {1020, 4003}, {1040, 4004}, {1016, 4005},
    {1018, 4006}, {1044, 4006}, {1027, 4007}, {1029, 4008}, {1043, 4009}, {1047, 4010},
    {1050, 5001}, {1011, 5002}, {1013, 5002}, {1005, 5003}, {1006, 5003}, {1008, 5003},
    {1010, 5003}, {1055, 5003}, {1056, 5004}, {1021, 6001}, {1023, 6001}, {1022, 6002},
    {1042, 6003}, {1041, 6003}, {1004, 6004}, {1000, 6005}, {1001, 6006}, {1002, 6007},
    {1007, 6008}, {1009, 6009}, {1045, 6010}, {1046, 6011}, {5000, 6012}, {1025, 6013},
};

} // namespace

int HelpContextForControl(int controlId, int fallback) {
    for (const HelpPair& pair : kHelpContexts)
        if (pair.control == controlId)
            return pair.context;
    return fallback;
}

int ShowHelpContext(void*, int context) {
    // The machine has no HTML Help viewer: the request is traced with the
    // file and the page it would open.
    FaxTrace(platform::Format(u"HtmlHelp %s context %d", g_strHelpFile, context));
    return 1;
}
