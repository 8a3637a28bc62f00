// The paper a device mode asks for and the size it prints at, as every road
// reads it: the merge of an incoming device mode, the Paper page, the
// favourites and PrintRender's intake of a job's device mode. Apart from the
// paper table so that the renderer, whose own paper table has the same name,
// can include it.
#pragma once

#include "devmode/record_fields.h"

// dmPaperSize, dmPaperWidth and dmPaperLength (tenths of a millimetre) of a
// paper the plug-in knows: one of its paper table's, at its size, or a
// stored custom paper, at the size of its record (through the installed
// custom paper lookup). False, and nothing written, for any other id.
bool SetKnownPaper(devmode::Bytes publicPart, int id);

// An application's own size: DMPAPER_USER with the width and length, each
// brought to the nearer limit of the sizes the driver prints.
void SetOwnPaperSize(devmode::Bytes publicPart, int width, int length);

// The paper `asked` asks for, written into `target` as it will print.
// Width and length, when dmPaperSize is 0 or DMPAPER_USER (which say a size
// follows, both above zero), or each named in dmFields alone or together,
// override their side of the paper number's size as Windows documents them:
// a size of a paper of the table is that paper (the number kept when it is
// the number's own size), any other size is the application's own. A size
// wider than long is that paper turned: upright, and the orientation
// landscape, so the page is the size asked. Without a size, a paper the
// plug-in knows is printed at its size; a stored custom paper always at its
// record's. Anything else is the locale's paper, A4 or Letter. `target` and
// `asked` may be one record.
void TakeAskedPaper(devmode::Bytes target, devmode::ConstBytes asked);

// dmFields names dmPaperWidth and dmPaperLength for an application's own
// size alone: a listed paper is said by its number, so an application that
// changes only dmPaperSize of a device mode it was handed gets that paper.
void MarkPaperSizeFields(devmode::Bytes publicPart);
