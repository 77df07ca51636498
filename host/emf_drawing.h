#pragma once
// The host's graphics engine for one metafile page: it plays the drawing records of a metafile
// that WalkEmf accepted and turns them into the renderer's drawing calls, as the print core's
// graphics engine would: mapping modes, window and viewport origins and extents, world
// transforms, saved states, pens, solid and hatched brushes, paths, polygons, polylines, curves,
// rectangles, rounded rectangles, ellipses, arcs, chords and pies, fills and strokes with the fill
// mode, clip rectangles, clip regions of rectangles and clip paths (their curves kept).
//
// The picture is laid on the sheet as the metafile's reference device lies: its pixel (0, 0) at
// the corner of the paper, its millimetres the sheet's. Comment records are skipped; a record
// kind it does not play is skipped and named once on standard error. Object indexes are checked against the table the header declares.

#include "platform/ddi.h"
#include "platform/types.h"

#include <set>
#include <span>
#include <string>

namespace plvhost {

struct CEmfPlayback
{
    DWORD played = 0;  // drawing calls made
    DWORD failed = 0;  // drawing calls the renderer refused
    DWORD skipped = 0; // records not played
};

// Plays `bytes` (a whole metafile) onto `surface` at `resolution` dots per inch, whose printable
// area starts at `offset` pixels from the paper's corner. The kinds already named on standard
// error are in *named, so that a kind is named once a job. False when a record is malformed
// (the reason in *error); drawing calls the renderer refuses are counted, not fatal.
bool PlayEmf(std::span<const BYTE> bytes, SURFOBJ* surface, LONG resolution, POINTL offset, std::set<DWORD>* named,
             CEmfPlayback* playback, std::string* error);

} // namespace plvhost
