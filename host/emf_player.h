#pragma once
// The host's player of enhanced metafiles (the documents users print): it checks a file's
// header and walks its records within their bounds. Drawing the records comes with the drawing
// calls of the renderer; until then a page comes out empty.
//
// A file is a sequence of records, each a 32-bit type and a 32-bit size (little-endian) that
// counts its own 8 bytes; the first is the header (type 1, at least 88 bytes, the signature
// " EMF" at offset 40, the file's byte count at 48 and its record count at 52) and the last
// the end record (type 14). Every size must be at least 8, a multiple of 4 and lie within the
// file; the walk never loops on a zero size and never reads past the bytes.

#include "platform/types.h"

#include <span>
#include <string>

namespace plvhost {

struct CEmfSummary
{
    DWORD records = 0;        // records walked, the header and the end record included
    DWORD drawingRecords = 0; // records other than the header and the end record
    // The picture frame in hundredths of a millimetre (the header's corners are any 32-bit
    // values, so their difference needs more).
    LONGLONG frameWidth = 0;
    LONGLONG frameHeight = 0;
};

// True with the summary filled when `bytes` is a whole metafile; false with the reason in
// *error otherwise.
bool WalkEmf(std::span<const BYTE> bytes, CEmfSummary* summary, std::string* error);

} // namespace plvhost
