// The printer build's two device-mode hooks: VaildateSetUIData puts a job's
// device mode into the range the renderer prints, CalcPaperSize turns paper,
// orientation, zoom and pages per sheet into the pixel geometry of the device
// record. Both are DriverBackEnd hooks, declared by the driver core.
#pragma once

#include "core/pdev.h"
#include "devdata/backend_hooks.h"
#include "devmode/printer_devmode.h"
