#pragma once
// The host's player of metafile pages: it plays the drawing records of a metafile that WalkEmf
// accepted as the GDI calls they record, on a printer DC, whose print core turns them into the
// renderer's drawing calls: mapping modes, window and viewport origins and extents, world
// transforms, saved states, pens, solid and hatched brushes, fonts and palettes (as GDI handles),
// paths, polygons, polylines, curves, rectangles, rounded rectangles, ellipses, arcs, chords and
// pies, fills and strokes with the fill mode, clip rectangles, clip regions and clip paths, text
// and bitmaps.
//
// The picture is laid on the sheet as the metafile's reference device lies: its pixel (0, 0) at
// the corner of the paper, its millimetres the sheet's. The player keeps the metafile's own
// mapping and sets it on the DC as its world transform (GM_ADVANCED, MM_TEXT), so that a logical
// point of a record reaches the device pixel the reference device puts it on. Comment records
// are skipped; a record kind it does not play is skipped and named once on standard error.
// Object indexes are checked against the table the header declares. The DC is left as the
// player found it: its state is saved before the page and restored after, and every object the
// page made is deleted.

#include "platform/gdi.h"
#include "platform/types.h"

#include <set>
#include <span>
#include <string>

namespace plvhost {

struct CEmfPlayback
{
    DWORD played = 0;  // drawing calls made
    DWORD failed = 0;  // drawing calls the DC refused
    DWORD skipped = 0; // records not played
};

// Plays `bytes` (a whole metafile) on the printer DC `dc` of `resolution` dots per inch, whose
// printable area starts at `offset` pixels from the paper's corner. The kinds already named on
// standard error are in *named, so that a kind is named once a job. False when a record is
// malformed (the reason in *error); drawing calls the DC refuses are counted, not fatal.
bool PlayEmf(std::span<const BYTE> bytes, HDC dc, LONG resolution, POINTL offset, std::set<DWORD>* named,
             CEmfPlayback* playback, std::string* error);

} // namespace plvhost
