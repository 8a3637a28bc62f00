// Adds the driver "Killed Driver" (TestRender.dll, TestProps.dll, the files
// the test put in the driver directory) inside a machine write batch, as an
// installer does, and is killed the moment the call returns: what the
// spooler wrote is what a kill -9 of the installer leaves.
#include <csignal>

#include "platform/machine_batch.h"
#include "platform_testing/spooler_fixture.h"

int main() {
    platform::MachineWriteBatch batch;
    if (!platform_testing::AddLevel3Driver(u"Killed Driver", u"Windows x64", u"TestRender.dll", u"TestRender.dll",
                                           u"TestProps.dll", {}))
        return 1;
    std::raise(SIGKILL);
    return 0;
}
