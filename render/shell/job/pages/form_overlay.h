#pragma once
// Forms: the form overlay drawn under every page, and the form-registration job that captures
// its first page into a form file.
//
// A form file lives in the form folder (parameter 1829; the model's "FormFolder" default when
// that is empty) under the name a setting gives (340 for the overlay, 338 for the capture) and
// the form extension (string 26103 of the resource library). The overlay is defined once, on
// the job's first sheet side, as the stream "MACRO" and executed at the start of every page.
// A registration job keeps its pages in the page store; at its end the drawing of its first
// page goes into the form file (or, when the document events disabled the form file, to the
// printer), with the stream header line but no job header, session, page framing or trailer.
//
// The names come from the settings, which other programs may write: a form name is taken only
// as a bare file name (no separator, no drive, not "." or "..", not empty), and a folder with a
// ".." step is refused, so that no setting can point the renderer at a file outside the form
// folder. The renderer deletes no form file: an empty overlay file is skipped, not removed.

#include "platform/types.h"

#include <string>

struct XLPDEV;
struct XLFormOverlayRequest;

// The longest form folder taken from parameter 1829, and the longest form file path.
inline constexpr size_t kXLFormFolderChars = 128;
inline constexpr size_t kXLFormPathChars = 260;
// The string of the form file extension (at most four characters).
inline constexpr UINT kXLFormExtensionString = 26103;
// The message shown when the form file cannot be written.
inline constexpr UINT kXLFormWriteFailText = 4122;

// True for a bare file name: not blank, no "\", "/", U+00A5 or ":", not "." or "..", and not a
// device's name (CON, PRN, AUX, NUL, COM1 to COM9, LPT1 to LPT9, in any case, alone or before an
// extension), which would send the form to the device rather than to a file.
bool XLIsPlainFormName(const WCHAR* name);

// `name` completed to the form file's path: a network path ("\\" first) or a path with a drive
// is taken as it is, anything else gets the form folder default in front; then "." and the form
// extension. Empty when the result would be longer than kXLFormPathChars characters or a step
// of it is "..".
std::u16string XLMakeFormFilePath(const WCHAR* name, XLPDEV* pdev);

// The path of the form file that text parameter `nameParam` names in the form folder; empty
// when the name is not a plain file name (XLIsPlainFormName), the folder is longer than
// kXLFormFolderChars, or the path cannot be made.
std::u16string XLFormFilePathFor(XLPDEV* pdev, WORD nameParam);

// Whether the pages of the job draw a form overlay: the settings ask for one and its form
// file holds data. The file is looked at once per job (kept in the context).
bool XLFormOverlayUsable(XLPDEV* pdev);
// Defines the overlay's form file as the stream "MACRO" in the current output unless that was
// done already: BeginStream, ReadStream with the file's size, its bytes as embedded data in
// 2048-byte pieces, EndStream. 0, also when there is nothing to define (a form file that can no
// longer be opened leaves the job without its overlay); -1 when the file cannot be read whole
// or a write fails.
int XLDefineFormOverlay(XLPDEV* pdev);
// A new output (a job start) has no stream defined yet.
void XLForgetFormOverlayStream(XLPDEV* pdev);
// PushGS, ExecStream "MACRO", PopGS; 0 or -1.
int XLExecFormOverlay(XLPDEV* pdev);
// At each logical page start of a job with a form overlay: reads the overlay's name; writes
// nothing. 0.
int XLPrepareFormOverlay(XLPDEV* pdev);

// The form-overlay request of a page: XLFormOverlayRequest (render/engine/XLPDEV.h).
// The paper code for which the request names the logical paper.
inline constexpr WORD kXLFormLogicalPaperCode = 267;

// At each logical page start while the overlay is chosen per page: builds the request and
// loads the overlay for it. The result of XLLoadFormOverlay; -1 for a null context.
int XLSelectFormOverlay(XLPDEV* pdev);
// Loads the overlay for the page the request describes. The renderer keeps one form file for
// the job, so the request only has to name a paper: the last request is kept in the context
// (XLLastFormOverlayRequest). 0; -1 for a missing request or paper.
int XLLoadFormOverlay(XLPDEV* pdev, const XLFormOverlayRequest* request);
// The request of the last XLLoadFormOverlay of the context (for the tests).
const XLFormOverlayRequest* XLLastFormOverlayRequest(const XLPDEV* pdev);

// The form file of a capture and the file it is written in until it is whole.
struct XLFormCapture
{
    std::u16string form;
    std::u16string partial;
};
// At the end of a form-registration job: makes the form file that parameters 1829 and 338 name
// (its folder made when missing) and switches the stream to file output. The form is written
// in a new file of a name of its own beside the form's (PlvCreateReplacementW), so that a job
// that runs the form never meets a part of it and nothing planted at the form's name (a link,
// a file or folder of another user) is written. 0 with `capture` filled; -1 when the name is
// not usable, the folder cannot be made or the file cannot be made there (nothing is captured
// then).
int XLOpenFormCapture(XLPDEV* pdev, XLFormCapture* capture);
// Ends a capture: the form takes its place when it was written whole (`whole`), else the new
// file goes. 0, or -1 when the form did not take its place.
int XLCloseFormCapture(const XLFormCapture& capture, bool whole);
// The end of a form-registration job whose pages were stored: the first stored page, with the
// stream header line and the job end, into the form file (or to the printer when the form file
// was disabled); the stream then goes back to the printer. -1 without a session or when a step
// failed.
int XLFinishSpooledJob(XLPDEV* pdev);
