#pragma once
// Items of paper handling in the header of PCL XL and KVL jobs: the bypass feed direction, slip
// sheets and their tray, the paper type of the bypass tray and of the job, automatic tray
// choice, the input tray, the substitute tray, the separator tray, the paper colour, duplex and
// binding, the image area extension and the skipping of blank pages.
//
// None of them writes anything in a PostScript job (PDL kind 0), nor for the job kinds each
// skips (every item skips form jobs, all but IEXT and SBKP fax jobs too). A setting that cannot
// be read, or whose option no mapping lists, gives no line for its item; the few exceptions are
// named at the item. Every value written is a fixed word of the device.

#include "framework/jobheader/CPjlCommand.h"

#include <string>
#include <string_view>

namespace Zqpf {

// The paper-type code of a paper-type option ("Plain" -> "NORMAL"), the bypass tray's (MSIP);
// false when the table has no such option.
bool FindPaperTypeCode(std::string_view option, std::string_view& code);
// The same table for the paper a job or a cover is printed on (APSP, the perfect-binding cover's
// PBCQ), where the back side of an envelope has no code: false for "EnvelopeBackside" too.
bool FindSheetPaperTypeCode(std::string_view option, std::string_view& code);

// The tray group of a tray option: 1 "Tray1", 2 "Tray2", 3 "Tray3" and "Tray3HC", 4 "Tray4" and
// "Tray4HC", 5 "Tray5", 6 "Tray6" with its large-capacity forms, 7 "Tray7" and "Tray7A3",
// 8 "Tray8"; 0 for any other option.
int TrayGroupOf(std::string_view option);

// "PAPERDIRECTION" from "BypassFeedOrientation": "LEF" or "SEF", swapped when the device's feed
// direction "pfsst_FeedDirection" (taken as "LR" when unreadable) is neither "LR" nor "RL".
class CPjlCommand_PAPERDIRECTION : public CPjlCommand
{
public:
    using CPjlCommand::CPjlCommand;
    void Append(std::string& text) override;
};

// "SLIPSHEET": "OFF" for more than one copy; else, by "OHPInsertEnabled" and "OHPInsertPrint"
// (KVL) or "SeparatorOptions" (PCL XL), "OFF", "BLANK" or "COPY", the last two followed by the
// slip sheets' tray.
class CPjlCommand_SLIPSHEET : public CPjlCommand
{
public:
    using CPjlCommand::CPjlCommand;
    void Append(std::string& text) override;
    // "SLIPSHEETFEEDER" from "OHPPaperTray": "AUTO", "TRAY1" to "TRAY4", "TRAY6", "TRAY7" by the
    // tray group, "SMH" for the bypass tray; nothing for any other tray.
    void AppendFeeder(std::string& text);
};

// MSIP, the paper type of the bypass tray ("BypassPaperType").
class CPjlCommand_MSIP : public CPjlCommand
{
public:
    using CPjlCommand::CPjlCommand;
    void Append(std::string& text) override;
};

// APSP, the paper type of the job ("PaperType"), "OFF" for a job saved to a mailbox; the
// back-side envelope has no APSP code.
class CPjlCommand_APSP : public CPjlCommand
{
public:
    using CPjlCommand::CPjlCommand;
    void Append(std::string& text) override;
};

// TRCH, automatic tray choice: "ON" when "InputBin" is "Auto", else "OFF".
class CPjlCommand_TRCH : public CPjlCommand
{
public:
    using CPjlCommand::CPjlCommand;
    void Append(std::string& text) override;
};

// INPT, the input tray on a printer-type device ("pfsst_DeviceType" "Printer"): "INTRAY1" to
// "INTRAY4", "INTRAY6", "INTRAY7" by the tray group of "InputBin"; nothing for paper type "None".
class CPjlCommand_INPT : public CPjlCommand
{
public:
    using CPjlCommand::CPjlCommand;
    void Append(std::string& text) override;
};

// SPSE, the substitute tray: "SMH" while tab margins shift ("TabMarginShift" not "NoShift"),
// else by "SubstituteTray".
class CPjlCommand_SPSE : public CPjlCommand
{
public:
    using CPjlCommand::CPjlCommand;
    void Append(std::string& text) override;
};

// SPRT, the separator tray ("Separators"): "NONE" or "INTRAY1" to "INTRAY8" by the tray group.
class CPjlCommand_SPRT : public CPjlCommand
{
public:
    using CPjlCommand::CPjlCommand;
    void Append(std::string& text) override;
};

// The paper colour ("PaperColor") as three comment lines:
//   @PJL COMMENT UQZbegin
//   @PJL COMMENT OID_ATT_DEFAULT_MEDIUM_COLOUR "<word>";
//   @PJL COMMENT UQZend
class CPjlCommand_MEDIUMCOLOUR : public CPjlCommand
{
public:
    using CPjlCommand::CPjlCommand;
    void Append(std::string& text) override;
};

// "DUPLEX" and "BINDING": from "Duplex", "ON" and "SHORTEDGE" for a booklet, "OFF" and
// "LONGEDGE" for a job saved to a mailbox; with mixed paper sizes ("EnableMixSizePrint" "True")
// a duplex binding gets "ADJ" appended.
class CPjlCommand_DUPLEX : public CPjlCommand
{
public:
    using CPjlCommand::CPjlCommand;
    void Append(std::string& text) override;
};

// IEXT, the image area: "STANDARD" or "EXTEND" from "Margins", or from "TabMarginShift" when
// the model has no "Margins". Written for fax jobs too.
class CPjlCommand_IEXT : public CPjlCommand
{
public:
    using CPjlCommand::CPjlCommand;
    void Append(std::string& text) override;
};

// SBKP, skipping blank pages: "ON" when "SkipBlankPages" is "On", else "OFF". Written for fax
// jobs too.
class CPjlCommand_SBKP : public CPjlCommand
{
public:
    using CPjlCommand::CPjlCommand;
    void Append(std::string& text) override;
};

} // namespace Zqpf
