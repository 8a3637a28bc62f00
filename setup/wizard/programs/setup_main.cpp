// SetupX64, Setup and Uninstaller: one source, the build chosen at compile time.
#include "setup_engine/build_variant.h"
#include "setup_wizard/installer_startup.h"

int main() {
    SetSetupBuild(SetupBuild::ZERUV_SETUP_BUILD);
    InstallerInitInstance();
    return 0;
}
