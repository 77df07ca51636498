#pragma once
// Answers that combine a few current options of the settings model: the tray number behind a
// position in the tray list, the paper a booklet is imposed on, the sheet orientation of N-up,
// the staple, punch and folding codes sent to the device, the short and long side of a paper
// option, the full-bleed mode of perfect binding, and switching the output to a mailbox bin.
// (The display text of a paper size is FormatPaperSizeText, paper_size_text.h.)
//
// Option names and values are narrow texts compared exactly. A feature or attribute that
// cannot be read never raises an error: it counts as an empty value and the functions fall
// through to their default answers. No state is kept; each function runs on its caller's
// thread over the model it is given, which must not be null.

#include "platform/types.h"

#include <string>

namespace Zqpf {

class IDataMgr;
class IDeviceModelMgr;

// The tray number of position `position` of the tray list, by "TrayComposition": with
// "4TrayHC" 0 gives 1, 1 and 2 stay, 3 and 4 gain 2, 5 and above gain 1; with any other
// composition 0 gives 1, 1 to 4 stay, 5 and above gain 1. The position unchanged when
// "TrayComposition" cannot be read.
UINT AdjustTrayIndex(IDataMgr* facade, UINT position);

// The PaperSize option on which a booklet of `paper` documents with "BookletOutputPaperSize"
// `output` is imposed, into `result`; always true.
//   1. The device handles A3 unless "pfsst_A3Device" reads "False".
//   2. When "BookletFitToNewPage" is not "Off" (unreadable counts as not "Off") and `output`
//      does not contain "PaperFromTray": `paper` when (paper, output) is a pair of the device's
//      signature list, else `output`.
//   3. Otherwise `paper` when it is the document paper of a pair of the list.
//   4. Otherwise "Tabloid" (A3 device) or "Letter" in a Letter country, else "A3" (A3 device)
//      or "A4".
//   5. "Tabloid" and "Letter" become "A4" when "*CapSupport_PSSignatureSizeTabloid:" reads
//      "False"; then "Statement" becomes "A4" when "*CapSupport_PSSignatureSizeLetter:" reads
//      "False".
// The A3 device's list: (A3, A3), (A3, A4), (A4, A3), (A4, A4), (A5, A4), (A5, A3), (B4, B4),
// (B5, B4), (Tabloid, Tabloid), (Tabloid, Letter), (Letter, Tabloid), (Letter, Letter),
// (Statement, Letter), (Statement, Tabloid); the other: (A4, A4), (A5, A4), (Letter, Letter),
// (Statement, Letter).
bool GetSignaturePaperSize(IDeviceModelMgr* model, const std::string& paper, const std::string& output,
                           std::string& result);

// The orientation of the sheet N-up pages are printed on, into `out`: "MultipleUp" "None",
// "4Up", "9Up" or "16Up" keeps the square arrangement, so the sheet is "Portrait" exactly when
// "Orientation" is "Portrait"; any other "MultipleUp" turns it.
void GetNupOrientation(std::string& out, IDeviceModelMgr* model);

// The staple position code for the device from "StapleInMenu", "1Staple", "2Staple",
// "FoldingType" and "EnableMixSizePrint" and the sheet orientation. Codes 1 to 8 run clockwise
// round the sheet from its left edge (1 left, 2 top-left, 3 top, 4 top-right, 5 right,
// 6 bottom-right, 7 bottom, 8 bottom-left), 9 and 10 are one and two staples of a mixed-size
// job, 11 the saddle stitch of a folded booklet, 12 to 15 a third kind of stapling on the left,
// top, right and bottom edges; 0 no staple (also when "StapleInMenu" cannot be read).
WORD GetStapleCode(IDeviceModelMgr* model);

// The punch edge code from "PunchHoleInMenu", "EnableMixSizePrint", "2Staple" and the sheet
// orientation: 1 left, 2 top, 3 right, 4 bottom edge, 5 punching a mixed-size job, 0 none (also
// when "PunchHoleInMenu" cannot be read).
WORD GetPunchCode(IDeviceModelMgr* model);

// The folding code from "FoldingType": "Off" 0; "BiFoldSingleInside", "BiFoldSingleOutside" 4;
// "BiFoldMutiple" (spelled so), "BiFoldAndStapleMultiple" 5; "CTriFoldSingleInside",
// "CTriFoldSingleOutside" 3; "ZTriFoldSingleInside", "ZTriFoldSingleOutside" 2; anything else 0.
// With "ZFoldHalfSheet" "On" it is 6 when "EnableMixSizePrint" is "True", else 1, whatever
// "FoldingType" says.
WORD GetFoldingCode(IDeviceModelMgr* model);

// The short side and the long side, in tenths of a millimetre, of the current option of
// `feature` (its "PaperDimension" in micrometres, each value divided by 100). Both start at 0;
// false, with 0 and 0, when the option or its dimension cannot be read.
bool GetPaperDimension(IDeviceModelMgr* model, const std::string& feature, INT& shortSide, INT& longSide);

// The full-bleed mode of a body paper and its finished size, both as (short side, long side):
// equal sizes "OFF"; a shorter short side with equal long sides "FACE"; both sides shorter
// "FULLBLEED"; true. Any other combination: false with an empty `out`.
bool GetFullBleedMode(INT bodyShort, INT bodyLong, INT finishingShort, INT finishingLong, std::string& out);

// Switches the output to the mailbox option `mailbox` when the device assigns mailboxes itself
// ("SpecifyMailboxBin" reads "System"), `mailbox` differs from "OutputMethod" and contains
// "MailBin", and the output already goes to a mailbox ("OutputMethod" contains "MailBin") or
// "OutputBin" is "TopTray" or "CenterTray": "OutputMethod" becomes `mailbox`, then "OutputBin"
// `mailbox` with its fourth character replaced by "n" ("MailBin3" gives "MainBin3"). True when
// that second change was made; false when no switch applies or "OutputMethod" refuses it.
bool SelectMailboxOutput(IDeviceModelMgr* model, std::string mailbox);

} // namespace Zqpf
