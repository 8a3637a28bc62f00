// FaxContacts.exe: one application object whose start-up does all the work.
#include "faxcontacts_app.h"

int main() {
    CFaxContactsApp app;
    app.InitInstance();
    return app.ExitInstance();
}
