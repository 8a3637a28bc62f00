// Autorun: the disc's launcher.
#include "autorun/autorun_dlg.h"

int main() {
    AutorunInitInstance(StartInstallerBesideProgram);
    return 0;
}
