#pragma once
// The document-marking run: when marking is active the finished job stream is not sent to the
// printer but written into a temporary file, which the outside document-marking library turns
// into one or more marked outputs; one output goes into the job's own spooler job, several go
// each into a RAW job of its own on the same printer (the second and later with a job-monitor
// record, when the job monitor is in use). Every failure of the library ends the run with -1;
// outputs already written stay in the spooler, and a library that announces another number of
// outputs than the job was set up for produces none.
//
// The functions answer 0 on success and -1 on failure unless they say otherwise.

#include "render/engine/XLPDEV.h"
#include "render/engine/printer/XLJobMonitor.h"

#include "platform/types.h"

// Session start: copies the render data's marking settings and data blocks into the context
// (replacing earlier ones) and, when either came, takes the job's marking counters (enabled,
// output count). True when the data block came (the snapshot then reads parameter 1339 as 1).
bool XLTakeMarkingBlocks(XLPDEV* pdev);
// Frees the marking blocks and the job records of the context.
void XLFreeMarkingBlocks(XLPDEV* pdev);

// The document's end, around the job start, the pages and the job end: the stream goes into a
// new temporary file (XLBeginMarkingCapture), then back to the printer, the marking runs over
// the file and the file is deleted (XLEndMarkingCapture).
int XLBeginMarkingCapture(XLPDEV* pdev);
int XLEndMarkingCapture(XLPDEV* pdev);

int XLRunMarkingPlugin(XLPDEV* pdev);
int XLMarkingSendSettings(XLMarkingHolder* holder, XLPDEV* pdev);
int XLMarkingRunOutputs(XLMarkingHolder* holder, int count, const WCHAR* jobFile, XLPDEV* pdev);
// A job-monitor record (kXLMonitorJobIdSize bytes, freed with XLFreeBuffer) for output `index`
// (from 0) with its client in *client; null for the first output, when parameter 8201 or 1321 is
// 0, or when the job monitor cannot register the job.
BYTE* XLMarkingOpenJobMonitor(XLPDEV* pdev, int index, HANDLE* client);
// Runs (with `run`) and releases the client in *holder, which is cleared; 0 for an empty holder.
int XLCloseMonitorHandle(HANDLE* holder, int run);

// Appends bytes to the stream during the session.
int XLPageStoreWrite(XLPDEV* pdev, DWORD length, const void* data);
