#pragma once
// The content of the generated first page of a direct-fax set (fax_sets.h). Besides the page
// stream's own operators the page carries two records of the device's own, big-endian, which
// the device reads where they stand in the page (XLCoverSheet.h): the file-name record of the
// document's title and the positioned-text record of the cover sheet (labels and the set's
// destination, subject and message, the sender's texts from the job's settings). A model may
// also give the page a fixed drawing of its own: the driver file named by the first text of
// device-data field 28, page-stream operators written into the page as they are.
//
// Each answers 0, or -1 when its part could not be written (the generated page then aborts the
// job: a set whose first page is not whole does not go out).

#include "platform/types.h"

#include <string>

struct XLPDEV;
struct XLCoverDestination;

// The file-name record of the document's title (parameter 1830); nothing for a document
// without a title.
int XLEmitFileNameStamp(XLPDEV* pdev);
// The model's fixed drawing of the generated page: the driver file of device-data field 28,
// copied into the page in 16 KB pieces. Its name must be a bare file name of the driver's
// folder; a model whose field names no file, or a file that cannot be read, fails.
int XLEmitDriverFileData(XLPDEV* pdev);
// The cover sheet's positioned-text record of the set in `setBuffer` (kXLSetBufferSize bytes:
// the set record, the subject, the message) with the job's cover settings
// (XLReadHeaderFooterSettings) and destination prefixes (parameters 5141 and 5143).
int XLEmitHeaderFooter(XLPDEV* pdev, const BYTE* setBuffer);

// The destination texts 1 to 5 and the flags of a set buffer, held as strings (the buffer's
// fields need not be aligned for UTF-16).
struct XLSetDestination
{
    DWORD flag = 0;
    DWORD prefixSelector = 0;
    std::u16string texts[5];
};
XLSetDestination XLReadSetDestination(const BYTE* setBuffer);
