// Stand-ins for the printer back end's page hooks, linked into PrintRender
// only until the printer page pipeline joins the build: no page can be
// printed yet, and the hooks say so (the document's temporary files still go).
#include "core/pdev.h"
#include "core/temp_files.h"
#include "devdata/backend_hooks.h"

BOOL QvStartDoc(PDEV*) { return FALSE; }
BOOL QvSendPage(PDEV*) { return FALSE; }
BOOL SendEntiePage(PDEV*, DWORD) { return FALSE; }
BOOL QvEndDoc(PDEV* pdev)
{
    EndDocumentFiles(pdev);
    return FALSE;
}
