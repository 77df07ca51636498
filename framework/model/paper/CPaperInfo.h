#pragma once
// CPaperInfo: the size, printable area and margins of one "PaperSize" option as numbers, and
// the computations of layout code built on it (printable sizes of the source and the output
// paper, posters, margin shift, fit-to-paper zoom).
//
// Everything is read through the device model manager's text attributes: "PaperDimension" as
// (width, length) and "ImageableArea" as (top, bottom, right, left), decimal micrometres, with
// top and bottom measured upward from the sheet's bottom edge. So the paper-size features'
// rules (form records, PPD and GPD areas, the margin settings) show through here. All lengths
// are micrometres, signed 32-bit.
//
// A paper info is made, read and dropped within one computation; it does not follow later
// changes of the settings. The free functions keep no state and run on the caller's thread;
// the manager must not be null.

#include "platform/types.h"

#include <memory>
#include <string>

namespace Zqpf {

class IDeviceModelMgr;

class CPaperInfo
{
public:
    // The paper of `keyword`: the current "PaperSize" option for "SameAsPaperSize", otherwise
    // the keyword itself. Load is called; what it cannot read stays 0, and the object is
    // answered whether Load succeeds or not. Null only when memory runs out.
    static std::unique_ptr<CPaperInfo> Create(IDeviceModelMgr* manager, const std::string& keyword);

    CPaperInfo(IDeviceModelMgr* manager, std::string keyword);
    CPaperInfo(const CPaperInfo&) = delete;
    CPaperInfo& operator=(const CPaperInfo&) = delete;
    virtual ~CPaperInfo();

    // Reads "PaperDimension" (false, everything unset, when it cannot be read), then
    // "ImageableArea" (false, the dimension kept, when it cannot be read): imageable width
    // right - left, imageable length top - bottom, left margin left, bottom margin bottom,
    // right margin width - right, top margin length - top.
    bool Load();

    const std::string& GetKeyword() const { return m_keyword; }
    INT32 GetWidth() const { return m_width; }
    INT32 GetLength() const { return m_length; }
    INT32 GetImageableWidth() const { return m_imageableWidth; }
    INT32 GetImageableLength() const { return m_imageableLength; }
    INT32 GetLeftMargin() const { return m_leftMargin; }
    INT32 GetBottomMargin() const { return m_bottomMargin; }
    INT32 GetRightMargin() const { return m_rightMargin; }
    INT32 GetTopMargin() const { return m_topMargin; }

private:
    IDeviceModelMgr* m_manager;
    std::string m_keyword;
    INT32 m_width = 0;
    INT32 m_length = 0;
    INT32 m_imageableWidth = 0;
    INT32 m_imageableLength = 0;
    INT32 m_leftMargin = 0;
    INT32 m_bottomMargin = 0;
    INT32 m_rightMargin = 0;
    INT32 m_topMargin = 0;
};

// True when the feature's current option can be read and equals `option` exactly.
bool IsOptionSelected(IDeviceModelMgr* manager, const std::string& feature, const std::string& option);

// The printable size of paper `keyword` whose numbers `info` holds.
// - "PDLKind" "PS": right - left and top - bottom of the paper's "ImageableArea"; false, the
//   outputs unchanged, when it cannot be read.
// - Otherwise the printable area is taken as centred: the paper size less twice the printable
//   origin (GetCustomOriginAttribute of "*CustPrintableOriginX:"/"...Y:" for forms, keywords
//   "ZQC_..." and "ZQL_...", and "SpecifySize"; GetPrintableOrigin for the other papers; what
//   cannot be read counts as 0); with "Margins" "None" the whole sheet. True.
bool GetImageableSize(IDeviceModelMgr* manager, const std::string& keyword, const CPaperInfo& info,
                      INT32& width, INT32& length);
// The "*PrintableOrigin:" (x,y) of paper `keyword` ("SameAsPaperSize": the current "PaperSize")
// converted at 1200 units per inch, whatever the description's "*MasterUnits:" says; false,
// the outputs unchanged, when it cannot be read.
bool GetPrintableOrigin(IDeviceModelMgr* manager, const std::string& keyword, INT32& x, INT32& y);
// The attribute `name` of option "SpecifySize" of "PaperSize" as a decimal number converted
// at 1200 units per inch; false, `value` unchanged, when it cannot be read.
bool GetCustomOriginAttribute(IDeviceModelMgr* manager, const std::string& name, INT32& value);

// The printable size of the document's paper `keyword`: GetImageableSize, and with
// "ImageableAreaSetting", "SpecifyMargins" "On", "PDLKind" "KVL" and "Margins" "Standard" the
// paper less its margins. False only when memory runs out.
bool GetSourcePaperSize(IDeviceModelMgr* manager, const std::string& keyword, INT32& width, INT32& length);

// The printable size of the output paper `keyword` ("SameAsPaperSize": the current
// "PaperSize"): the paper's imageable size, replaced by GetImageableSize; then
// - margin shift ("MarginShiftAutoFit" "On", "MarginShiftPosition" not "NoShift", "PDLKind"
//   not "PS"): when the shift s ("MarginShiftSide1", tenths of a millimetre) exceeds the margin
//   of the shifted edge, the extent runs from the shift to the opposite margin;
// - poster ("PageLayout" "Poster"): a 1x2 poster turns the size and doubles the new width, any
//   other c x r multiplies the width by c and the length by r.
// False only when memory runs out.
bool GetOutputPrintableSize(IDeviceModelMgr* manager, const std::string& keyword, INT32& width,
                            INT32& length);

// The columns and rows of "PosterMode" ("2x2"): the decimal numbers before and after its first
// "x"; false, the outputs unchanged, without an "x" or without a character after it.
bool GetPosterTiles(IDeviceModelMgr* manager, WORD& columns, WORD& rows);

// The zoom in percent that fits the printable source size onto the printable output size: per
// axis trunc(output x 1000 / source + 5) / 10 in single precision, the smaller of the two; 0
// when either size cannot be computed, and when a source extent is 0 or below (no zoom fits
// such a page).
UINT CalcFitToPaperZoom(IDeviceModelMgr* manager, const std::string& source, const std::string& output);

} // namespace Zqpf
