// The size of a paper the plug-in knows, as every road sizes it: the merge
// of an incoming device mode, the Paper page, the favourites and PrintRender's
// intake of a job's device mode. Apart from the paper table so that the
// renderer, whose own paper table has the same name, can include it.
#pragma once

#include "devmode/record_fields.h"

// dmPaperSize, dmPaperWidth and dmPaperLength (tenths of a millimetre) of a
// paper the plug-in knows: one of its paper table's, at its size, or a
// stored custom paper, at the size of its record (through the installed
// custom paper lookup). False, and nothing written, for any other id.
bool SetKnownPaper(devmode::Bytes publicPart, int id);
