#pragma once
// Direct-fax sets: a job of a direct-fax device ("*RMDeviceMode: DIRECTFAX") leaves the driver
// once for every set the document-event side announced, each set with its own settings, its own
// generated first page and its own spooler job. The document's pages are kept in the page store;
// at the end of the document every set gets the job start, the generated page, all stored
// sheets with the driver's copies and separators (sheets.h, page_store.h) and the job end.
// Set 0 goes into the document's own spooler job, every further set into a RAW job of its own
// on the same printer.
//
// The set data (little-endian):
//   0     16 bytes  not read here
//   16    2         the number of set records (unsigned)
//   18    82        first text: UTF-16, zero-terminated within its field (41 characters)
//   100   1342      second text: UTF-16, zero-terminated within its field (671 characters)
//   1442 + 742 i    set record i: the destination of set i (below)
// The set buffer handed to the generated page holds the record, the first text and the second
// text, in this order.
//
// A set record (742 bytes, little-endian), the destination the generated page names:
//   0     2         flag: 1 keeps the destination's fax number off the page
//   2     2         prefix selector: 2 puts the prefix of parameter 5141 before the number, 1
//                   that of parameter 5143 (when parameter 1809 asks for a prefix)
//   4     82        destination text 1: the fax number
//   86    82        text 2: the recipient
//   168   574       text 3: the recipient's company and department
// Each text is UTF-16, zero-terminated within its field. The head's two texts are the subject
// and the message of every set's page (its destination texts 4 and 5).
//
// Every function answers 0 on success and -1 on failure; a set's steps are combined by OR, and
// a failed set does not stop the following ones.

#include "platform/types.h"

struct XLPDEV;
struct XLPaperRecord;

inline constexpr DWORD kXLSetHeadSize = 1442;
inline constexpr DWORD kXLSetRecordSize = 742;
inline constexpr DWORD kXLSetCountOffset = 16;
inline constexpr DWORD kXLSetFirstTextOffset = 18;
inline constexpr DWORD kXLSetFirstTextSize = 82;
inline constexpr DWORD kXLSetSecondTextOffset = 100;
inline constexpr DWORD kXLSetSecondTextSize = 1342;
inline constexpr DWORD kXLSetBufferSize = kXLSetRecordSize + kXLSetFirstTextSize + kXLSetSecondTextSize;
inline constexpr DWORD kXLSetFlagOffset = 0;
inline constexpr DWORD kXLSetPrefixOffset = 2;
// The three destination texts of a set record: their offsets and sizes in bytes.
inline constexpr DWORD kXLSetRecordTextOffsets[3] = {4, 86, 168};
inline constexpr DWORD kXLSetRecordTextSizes[3] = {82, 82, 574};

// How the sets of a job are written, as the document-event side sends it with the set data.
struct XLFaxSetOptions
{
    DWORD useDevicePaper;
    DWORD setsHaveSettings;
    DWORD pageContentKind;
    WORD setCount;
    // The paper of the generated page (null: none given; no set is then written).
    const XLPaperRecord* paper;
    BYTE mediaCode;
    float paperSizeMM[2];
};

// Takes the sets of the job: `data` (`length` bytes, copied; null with length 0 for sets
// without settings) and the options. Set data whose record count runs past its length, or any
// of whose texts (the head's and every record's) does not end inside its field, is refused
// whole (nothing is kept) and answers -1. The job's pages are then kept for the sets at its end.
int XLReceiveFaxSets(XLPDEV* pdev, const void* data, DWORD length, const XLFaxSetOptions& options);
// Drops the job's sets (with the job's resources).
void XLFreeFaxSets(XLPDEV* pdev);
// True when the document's end writes its pages as direct-fax sets: the job start then waits
// for each set.
bool XLWritesJobSets(const XLPDEV* pdev);

// Set record `index` of checked set data into `out` (kXLSetRecordSize bytes): 1, or 0 for an
// index not below the record count.
int XLGetStoredSetEntry(const BYTE* block, DWORD length, DWORD index, BYTE* out);
// The set buffer (kXLSetBufferSize bytes) of set `index`: -1 without set data or for an index
// not below the record count (the buffer is then left as it was).
int XLLoadSetSettings(XLPDEV* pdev, DWORD index, BYTE* buffer);

// Every set of the job: job start, generated page, the stored sheets and job end, each set but
// the first in a RAW job of its own. 0, or -1 when any step failed.
int XLEmitJobSets(XLPDEV* pdev);
// The generated first page of a set from its buffer; the job is aborted when it fails.
int XLEmitGeneratedPage(XLPDEV* pdev, const BYTE* buffer);
// Paper 9 of the device data as a paper record, its media code and size (0, 0); -1 when the
// device data have no such paper.
int XLReadDevicePaper(XLPDEV* pdev, XLPaperRecord* paper, BYTE* mediaCode, float* sizeMM);

// The header and footer settings of a generated page, from the effective parameters.
#pragma pack(push, 1)
struct XLHeaderFooterSettings
{
    SHORT value1804;
    BYTE value1805[10];
    SHORT count379;     // with two sets or more, else 0
    BYTE block1806[58];
    SHORT value1807, value1808, value1809;
    BYTE block1820[82];
    BYTE block1821[418];
    BYTE block1822[62];
    BYTE block1823[62];
};
#pragma pack(pop)
int XLReadHeaderFooterSettings(XLPDEV* pdev, XLHeaderFooterSettings* out);

// A further RAW job on the job's printer, named `documentName`, that the stream then writes to
// (nothing buffered goes into it); without it the stream is closed (mode 0) and the answer is -1.
int XLOpenSetJob(XLPDEV* pdev, HANDLE jobPrinter, const WCHAR* documentName);
// Ends the output the stream writes to: the job's own is closed by its mode; a further job is
// flushed and ended (with `success` 0 it is cancelled, so that no cut job prints). The stream
// then has no printer (mode 0). A failed call leaves the stream bound and answers -1.
int XLCloseSetJob(XLPDEV* pdev, int success);
// Runs and releases the job-monitor client of the output just written, when there is one; -1
// when either call failed.
int XLCloseJobMonitor(XLPDEV* pdev);
