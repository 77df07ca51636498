#pragma once
// The capture job: how the render data block of an application's job reaches the job's
// job-information file when the document events may not write that file themselves (the
// 32-bit application host printing to a shared printer of another machine).
//
// A job of its own is started on the same printer with a copy of the job's DEVMODE marked
// "DocEventCreateJobType" = 1, so that its renderer passes its pages by and its own document
// events leave it alone; it is moved to the front of the queue (priority 99, position 0). On it
// the renderer is told to open the application's job-information file (PESC_OPEN_CAPTURE with
// the file's name) and is handed the block (PESC_SEND_DATA), which it writes there. One page, no
// drawing; the device context is ended and deleted whatever failed.

#include "platform/types.h"

#include <string>
#include <vector>

namespace Zqpf {

// What InjectRenderData hands over: the printer (borrowed), the core kind (1 PostScript,
// 3 Unidrv), the application's job and its DEVMODE.
struct CCaptureContext
{
    HANDLE printer;
    INT coreKind;
    DWORD jobId;
    const std::vector<BYTE>& devmode;
};

// S_OK when the renderer of the capture job took both escapes; E_FAIL without a block, when no
// capture job could be made, when an escape or a document step failed.
HRESULT SendRenderDataByCaptureJob(const CCaptureContext& context, UINT32 size, const BYTE* block);
// The capture job's device context, its document and first page started; null without a
// DEVMODE, when it cannot be marked, the printer has no name, or the DC, document or page
// cannot be made (a DC made is deleted again).
HDC CreateCaptureJob(HANDLE printer, const std::vector<BYTE>& devmode, INT coreKind);
// Sets "DocEventCreateJobType" to 1 in the plug-in's part of `devmode`. The part is written only
// when it lies within the DEVMODE where the core kind's size word puts it, carries the
// plug-in's signature and its size fits the driver extra; E_FAIL otherwise, and when the
// description or the value cannot be had.
HRESULT MarkDevmodeAsCreatedJob(HANDLE printer, std::vector<BYTE>& devmode, INT coreKind);
// The part MarkDevmodeAsCreatedJob writes into: inside `devmode`, or null when it fails the
// checks above. Pure.
BYTE* CapturePrivatePart(std::vector<BYTE>& devmode, INT coreKind);
// The two escapes on the capture job's device context; E_FAIL at the first that fails.
HRESULT SendCaptureData(HANDLE printer, HDC dc, DWORD jobId, UINT32 size, const BYTE* block);
// The job-information file's name of the job `jobId` of `printer`; E_FAIL when the job cannot
// be read.
HRESULT GetCaptureFileName(HANDLE printer, DWORD jobId, std::u16string& name);

} // namespace Zqpf
