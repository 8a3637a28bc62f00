// Stand-ins for the fax back end's page conversion and job start, linked
// into FaxRender only while the fax back end is not part of the build: no
// fax can be produced, and both say so.
#include "core/pdev.h"
#include "devdata/backend_hooks.h"

BOOL CompressPage(PDEV*) { return FALSE; }
BOOL StartFaxJob(PDEV*) { return FALSE; }
