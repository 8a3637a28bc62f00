// Adds the driver "Killed Driver" (TestRender.dll, TestProps.dll, the files
// the test put in the driver directory) inside a machine write batch, as an
// installer does, and is killed the moment the call returns: what the
// spooler wrote is what a kill -9 of the installer leaves.
#include <csignal>
#include <string>

#include "platform/machine_batch.h"
#include "platform/spooler.h"

int main() {
    platform::MachineWriteBatch batch;
    std::u16string name = u"Killed Driver", driver = u"TestRender.dll", config = u"TestProps.dll";
    DRIVER_INFO_3W info{};
    info.cVersion = 3;
    info.pName = name.data();
    info.pDriverPath = driver.data();
    info.pDataFile = driver.data();
    info.pConfigFile = config.data();
    if (!AddPrinterDriverW(nullptr, 3, reinterpret_cast<LPBYTE>(&info)))
        return 1;
    std::raise(SIGKILL);
    return 0;
}
