#pragma once
// CEscapeBase: the UI plug-in's tag escapes (escape_tags.h) as the rendering plug-in answers
// them, before the renderer's numbered escapes get their turn. Made on the stack for each escape.
//
// Dispatch answers 0 for an escape that is none of the tags (the renderer answers it then),
// for a surface without a plug-in PDEV, and for PESC_SEND_CHUNK, which this renderer does not
// take; otherwise the handler's answer: 1 (or a size) on success, -1 for bad input.
//
//   QUERYESCSUPPORT (8)  1 when the input's first value is 'ZQPV', 'VKBj', 'VKBm', 'VKBl' or
//                        'VKBn', else 0 (also without input)
//   PESC_START_JOB       input at least 8 bytes, the first value 1: job state 1; else -1
//   PESC_QUERY_JOB       input exactly 8 bytes (query, 0); else -1:
//                        2 / 6  output exactly 8 bytes (else -1): 2 while the job is announced
//                               and has not started (query 2), 1 once StartDoc has run (query
//                               6), else 0; the answer is 8
//                        3 / 4  the DEVMODE image of the Unidrv / PostScript layout: the public
//                               DEVMODE's first dmSize + k bytes (k the 16-bit offset of the
//                               plug-in's part, at dmSize + 8 when dmDriverExtra is above 10, at
//                               dmSize + 114 when above 116, else 0), then the plug-in's part
//                               (the PDEV's copy, else the core's part) of its own first value's
//                               length. The answer is the image's size, the image written only
//                               into an output at least that large; -1 when k or the part's
//                               length do not fit what the DEVMODE holds
//                        5      the settings list of the render data (names and options, each
//                               ended by a zero); its length, written only into an output at
//                               least that large; -1 without document information
//                        any other -1
//   PESC_OPEN_CAPTURE    only for a job the UI plug-in made itself: the file named by the input
//                        (UTF-16, ended by a zero inside the input) is made in the temporary
//                        folder as the capture file; 1. A name that is not a job-information
//                        file's (166 upper-case hexadecimal digits and ".fif", no folder), or a
//                        file that cannot be made, gives -1 and nothing. A capture file still
//                        open is dropped (deleted) first. Another job: 1, nothing opened
//   PESC_SEND_DATA       with an open capture file the block is written into it (-1 when it
//                        fell short; else the file is finished and let go, 1); otherwise the
//                        render data block for the document (1 without document information,
//                        nothing kept; -1 when the block is not taken whole, or when the status
//                        record it delivered is refused by the renderer's status escape, which
//                        gets this escape's output)
//   PESC_VENDOR_DATA     'ZQPS' and a serialised job-information record: loaded into the
//                        document's record when there is document information; 1 always
//
// Inputs come from another module and are read as outside bytes: field by field, within their
// sizes. The virtual operations keep their order.

#include "platform/ddi.h"
#include "platform/types.h"

class COemPDEVUni;

class CEscapeBase
{
public:
    CEscapeBase() = default;
    CEscapeBase(const CEscapeBase&) = delete;
    CEscapeBase& operator=(const CEscapeBase&) = delete;
    virtual ~CEscapeBase();

    virtual LONG Dispatch(SURFOBJ* surface, ULONG escape, ULONG inputSize, const void* input, ULONG outputSize,
                          void* output);
    virtual LONG QuerySupport(ULONG inputSize, const void* input);
    virtual LONG OnVendorData(SURFOBJ* surface, ULONG inputSize, const void* input, ULONG outputSize, void* output);
    virtual LONG OnSendData(SURFOBJ* surface, ULONG inputSize, const void* input, ULONG outputSize, void* output);
    virtual LONG OnQueryJob(SURFOBJ* surface, ULONG inputSize, const void* input, ULONG outputSize, void* output);
    virtual LONG OnStartJob(SURFOBJ* surface, ULONG inputSize, const void* input, ULONG outputSize, void* output);
    virtual LONG OnOpenCapture(SURFOBJ* surface, ULONG inputSize, const void* input, ULONG outputSize,
                               void* output);
    virtual LONG OnSendChunk(SURFOBJ* surface, ULONG inputSize, const void* input, ULONG outputSize, void* output);
    // True when `tag` is in the zero-ended `list`.
    virtual bool IsTagInList(DWORD tag, const DWORD* list);

    // The plug-in PDEV of a surface; null without one.
    static COemPDEVUni* PlugInOf(SURFOBJ* surface);
};
