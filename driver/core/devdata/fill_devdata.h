// Device data intake: the device mode into the device record.
#pragma once

#include "devdata.h"
#include "devmode/devmode_intake.h"

struct PDEV;


// Fills the record from the device mode (the job's, or the printer's default
// when the job has none). The back end's VaildateSetUIData always runs on a
// full-size local copy, so neither a short nor a default device mode can give
// the record a zero zoom or resolution. Returns TRUE.
BOOL FillDevData(PDEV* pdev, devmode::ConstBytes devmode);
