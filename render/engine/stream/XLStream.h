#pragma once
// The output stream of a job and the writers of the page stream's binary binding.
//
// Every byte the renderer sends passes through the job's XLStream: it is buffered (2048 bytes)
// and delivered to one of three destinations by the stream's mode: 1 the printer (WritePrinter
// on the job's printer handle, in pieces of at most 1,000,000 bytes), 2 the page store (a
// temporary file that keeps whole pages with typed records for later replay), 3 a plain file;
// mode 0 is closed, and every write fails. Values are written little-endian, each attribute
// value before its attribute identifier, the operator last.
//
// A failed delivery sticks: the bytes it held are lost, so every later write, flush and mode
// change of the stream fails until the stream is closed. The printer would otherwise get a
// stream with a hole in it and misread every operator after it; the job is aborted at its next
// step instead. A failed file write shows the write-failure box once for the stream.
//
// The stream comes from the process's memory (it moves with its job to a newer context on
// ResetPDEV). One thread at a time; no locks.

#include "render/engine/files/XLTempFile.h"

#include "platform/types.h"

struct XLPDEV;

inline constexpr WORD kXLStreamClosed = 0;
inline constexpr WORD kXLStreamPrinter = 1;
inline constexpr WORD kXLStreamPageStore = 2;
inline constexpr WORD kXLStreamFile = 3;
inline constexpr DWORD kXLStreamBufferSize = 2048;
inline constexpr WORD kXLPageEntrySize = 116;
inline constexpr WORD kXLIndexEntrySize = 12;
// String ids of the write-failure box.
inline constexpr UINT kXLWriteFailCaption = 4121;
inline constexpr UINT kXLWriteFailText = 4122;
// XLStreamNextRecord: the page's end was reached.
inline constexpr int kXLStreamPageEnd = 3;

struct XLGrowTable
{
    WORD capacity;
    WORD elementSize;
    WORD step;
    BYTE* storage;
};

// Index entry of a stored page.
struct XLPageIndex
{
    LONG start;
    LONG end;
    LONG firstRecord; // -1 none
};
static_assert(sizeof(XLPageIndex) == kXLIndexEntrySize);

struct XLRecordCursor
{
    WORD state; // 0 idle, 1 reading, 2 writing
    LONG firstRecord;
    LONG lastRecord;
    LONG nextRecord;
    LONG pageEnd;    // while reading; the position while writing
    LONG readPosition;
};

// The 8-byte head of a page-store record.
struct XLRecordHead
{
    WORD type;
    WORD length;
    LONG next; // distance to the next record's head; 0 for the last
};
static_assert(sizeof(XLRecordHead) == 8);

struct XLStream
{
    WORD mode;
    HANDLE printer;
    WORD basePage;
    WORD storedPages;
    XLGrowTable pageTable;
    DWORD fill;
    BYTE buffer[kXLStreamBufferSize];
    XLTempFile pageStore;
    HMODULE resourceModule;
    HANDLE file;
    UINT failureMessageId;
    XLGrowTable indexTable;
    XLRecordCursor cursor;
    // Set by a failed delivery; cleared only by XLStreamClose.
    DWORD failed;
    // The write-failure box was shown for this stream.
    DWORD failureShown;
};

// A new stream (mode 0, no file, message id 0) in the process's memory; null without memory.
XLStream* XLStreamCreate(HMODULE resourceModule);
// Frees both tables, deletes the page store's file and frees the stream; null does nothing.
void XLStreamFree(XLStream* stream);

// Stream control: 0, or -1.
int XLStreamInit(XLStream* stream);
int XLStreamSetMode(XLStream* stream, WORD mode);
int XLStreamFlush(XLStream* stream);
// Ends file output, flushes, clears the printer handle and the failure, sets mode 0; -1 when no
// printer handle was set or the flush failed. The handle is its owner's.
int XLStreamClose(XLStream* stream);
// Binds a printer handle and switches to mode 1.
int XLStreamBindPrinter(XLStream* stream, HANDLE printer);
// Opens (creates or empties) the file `path` and switches to file output (mode 3).
int XLStreamOpenFile(XLStream* stream, const WCHAR* path);
// The same over a file the caller opened for writing, which the stream then owns: it is closed
// at the end of the file output (XLStreamEndFileOutput), or here when this call fails.
int XLStreamOpenHandle(XLStream* stream, HANDLE file);
int XLStreamEndFileOutput(XLStream* stream);
// Appends a block: its length, 0 for a zero length, -1 on failure.
LONG XLStreamWrite(XLStream* stream, DWORD length, const void* data);

// Page store.
int XLStreamInitPageTable(XLStream* stream, WORD basePage, WORD count);
int XLStreamBeginStoredPage(XLStream* stream, WORD page);
int XLStreamEndStoredPage(XLStream* stream);
int XLStreamSetPageEntry(XLStream* stream, WORD page, const BYTE* entry);
int XLStreamGetPageEntry(XLStream* stream, WORD page, BYTE* entry);
int XLStreamStoreRecord(XLStream* stream, WORD type, WORD length, const void* data);
int XLStreamPageStoreWrite(XLStream* stream, DWORD length, const void* data);
int XLStreamOpenStoredPage(XLStream* stream, WORD page);
// 0 with the head read, kXLStreamPageEnd at the page's end, -1 on failure and for a record whose
// head, body or link (other than the last record's 0) leaves the page.
int XLStreamNextRecord(XLStream* stream, XLRecordHead* head);
int XLStreamReadRecordBody(XLStream* stream, DWORD length, void* buffer);

// Growable tables.
int XLGrowTableCreate(XLGrowTable* table, WORD elementSize, WORD count);
int XLGrowTableGrow(XLGrowTable* table);
void XLGrowTableFree(XLGrowTable* table);

// Writers over the context's stream: 0, or -1 without a stream, in mode 0, or when a write fails.
int XLPutByte(XLPDEV* pdev, BYTE value);
int XLPutRawUInt16(XLPDEV* pdev, WORD value);
int XLPutRawUInt32(XLPDEV* pdev, DWORD value);
int XLPutRawReal32(XLPDEV* pdev, float value);
int XLPutBytes(XLPDEV* pdev, DWORD length, const void* data);
int XLPutUByte(XLPDEV* pdev, BYTE value);
int XLPutUInt16(XLPDEV* pdev, WORD value);
int XLPutUInt32(XLPDEV* pdev, DWORD value);
int XLPutSInt16(XLPDEV* pdev, SHORT value);
int XLPutReal32(XLPDEV* pdev, float value);
int XLPutUByteArray(XLPDEV* pdev, WORD count, const BYTE* data);
int XLPutUInt16Array(XLPDEV* pdev, WORD count, const WORD* data);
int XLPutSInt16Array(XLPDEV* pdev, WORD count, const SHORT* data);
int XLPutUByteXY(XLPDEV* pdev, BYTE x, BYTE y);
int XLPutUInt16XY(XLPDEV* pdev, WORD x, WORD y);
int XLPutSInt16XY(XLPDEV* pdev, SHORT x, SHORT y);
int XLPutReal32XY(XLPDEV* pdev, float x, float y);
int XLPutUByteBox(XLPDEV* pdev, BYTE left, BYTE top, BYTE right, BYTE bottom);
// A ubyte_box when all four, as unsigned 16-bit numbers, are below 256; else a sint16_box.
int XLPutBox(XLPDEV* pdev, SHORT left, SHORT top, SHORT right, SHORT bottom);
int XLPutAttrId(XLPDEV* pdev, WORD id);
int XLPutDataLength(XLPDEV* pdev, DWORD length);
int XLPutEmbeddedData(XLPDEV* pdev, DWORD length, const void* data);
