#pragma once
// The papers of a session: the logical paper the document is laid out on (from the context's
// input paper, with the user's margins and borderless printing), the sheet paper it is printed on
// (from the context's output paper), the media source of each sheet side, and what the page
// header tells the printer of them (the media size code or the custom size, and the media
// source code of the device data). Lengths are tenths of a millimetre.
//
// The functions answer 0 on success and -1 on failure unless said otherwise.

#include "render/engine/XLPDEV.h"

#include "platform/types.h"

struct XLDddPaperNode;

// The media size code of a size the page header gives in millimetres.
inline constexpr BYTE kXLCustomMediaSize = 0x51;
// The media size code of A4, which a custom paper of exactly that size is sent as.
inline constexpr BYTE kXLMediaSizeA4 = 2;
// The automatic media source.
inline constexpr WORD kXLAutoSource = 7;
// The capability that the media source rule asks the device about (always answered).
inline constexpr DWORD kXLQuerySourceRule = 16;

// A length of the context's paper records (1/18432 inch) in tenths of a millimetre, rounded.
WORD XLPaperUnitsToTenths(DWORD units);

// The logical paper: the input paper's code, size and printable size (exchanged back when the
// context turned it for landscape), centred offsets, the margins they leave (or the user's when
// `settings` asks for them and they leave room), all the paper's own with borderless printing.
// *landscape is parameter 7 (1 portrait 0, 2 landscape 1; another value fails), *custom 1 for a
// paper whose size the user gives.
int XLComputeLogicalPaper(XLPDEV* pdev, const XLJobSettings* settings, XLPaperRecord* paper, LONG* landscape,
                          LONG* custom);
// The sheet paper: parameter 262's code with the output paper's size and printable size, centred
// offsets as margins; its flag says whether the device data take the size (device data of
// format 0x200 or later only: a standard paper 0, an envelope within its entry's size range 1,
// any other 1; otherwise the flag is kept).
int XLGetPaperGeometry(XLPDEV* pdev, const XLJobSettings* settings, XLPaperRecord* paper);
// The media source of the next sheet side: parameter 13 (265 when 13 is 15), or with parameter
// 457 at 2 parameter 265 (13 when 265 is 258); a first separator sheet takes the separator tray
// (on both sides of a two-sided job without a booklet cover), and booklets and N-up sheets keep
// the job's first source. Sets `BookletCover` on the first side when a separator sheet comes
// first and the paper type may be sent for its tray. 0, or the device query's failure.
int XLChooseMediaSource(XLPDEV* pdev, XLJobSettings* settings, WORD* source);
// At the begin of each sheet side after the job's first (whose source the session start chose):
// with a source chosen for every sheet or a separator sheet still to come, the media source is
// chosen again (kXLAutoSource when that fails) and a new one reported in *changed. The sheet
// paper stays the one the paper step took from the context's output paper (a change of it is
// found by the physical-page begin), so *automatic, a sheet put to the automatic source by a
// paper change, is always 0 here. 0, -1 for a missing argument.
int XLCheckSheetChange(XLPDEV* pdev, int* changed, int* automatic);
// Capability `bit` of the device: 1 for kXLQuerySourceRule, else XLHasCapSupport. Always 0.
int XLQueryDevice(XLPDEV* pdev, DWORD bit, LONG* flag);
// The media size code and custom size of `paper` printed as the device-data entry `entry`
// (null: none): a standard paper its entry's code and no size; a paper of its own size (no
// entry, a user size, a size other than the entry's) kXLCustomMediaSize with its size, except
// exactly 2100 x 2970, which is sent as A4. -1 for a null paper or output.
int XLQueryPaperSize(const XLPaperRecord* paper, const XLDddPaperNode* entry, BYTE* sizeCode, WORD size[2]);
// The sheet paper's media size code and custom size in millimetres (XLQueryPaperSize over the
// context's output paper entry).
int XLGetPaperSizeMM(XLPDEV* pdev, BYTE* sizeCode, float* width, float* height);
// The sheet paper as a page header gives it: a standard paper by its media size code, another
// (mediaSize -1) by its size in millimetres, from the output paper when the query has none.
int XLSheetPaperSize(XLPDEV* pdev, LONG* mediaSize, float* width, float* height);
// The page stream's media source code of the device data's paper source `source` (type 5 of
// query 0x8002); -1 when the device data have none.
int XLGetTrayMediaCode(XLPDEV* pdev, WORD source, BYTE* code);
