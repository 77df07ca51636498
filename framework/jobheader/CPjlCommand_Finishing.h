#pragma once
// Items of finishing: whether the finisher is used, stapling, punching, folding, square folding,
// booklet making and trimming.
//
// SQFD and TRMR stand in the PostScript header as well and write there too; the others write
// nothing in a PostScript job. All of them skip fax and form jobs. A setting that cannot be
// read, or whose option no mapping lists, gives no line, except where an item names a fallback.
// Staple and punch positions are CPjlFinishingCodes'. Every value written is a fixed word of the
// device, a number, or digits that end an option keyword.
//
// The booklet gate of BKLT, BKDN and BKSG: the job is a booklet unless "PageLayout" can be read
// and is not "Booklet", and booklet finishing is on unless "BookletFinishing" can be read and is
// "Off" (a setting the model lacks does not close the gate).

#include "framework/jobheader/CPjlCommand.h"

#include "platform/types.h"

#include <string>

namespace Zqpf {

// "FINISH": "NONE" without a finisher ("Finisher" "None") or without any finishing set, else
// "ON". Unset finishing settings count as off.
class CPjlCommand_FINISH : public CPjlCommand
{
public:
    using CPjlCommand::CPjlCommand;
    void Append(std::string& text) override;
};

// "STAPLE": "SADDLE" for a stapled multiple-sheet bi-fold, else the staple position.
class CPjlCommand_STAPLE : public CPjlCommand
{
public:
    using CPjlCommand::CPjlCommand;
    void Append(std::string& text) override;
};

// "PUNCH": the punch position.
class CPjlCommand_PUNCH : public CPjlCommand
{
public:
    using CPjlCommand::CPjlCommand;
    void Append(std::string& text) override;
};

// PNHN: the punch holes.
class CPjlCommand_PNHN : public CPjlCommand
{
public:
    using CPjlCommand::CPjlCommand;
    void Append(std::string& text) override;
};

// FOLD: the half-sheet Z fold by its binding side, else the fold of "FoldingType".
class CPjlCommand_FOLD : public CPjlCommand
{
public:
    using CPjlCommand::CPjlCommand;
    void Append(std::string& text) override;
};

// SQFD, square folding: "OFF", or "LEVEL1" to "LEVEL5" by "Strength".
class CPjlCommand_SQFD : public CPjlCommand
{
public:
    using CPjlCommand::CPjlCommand;
    void Append(std::string& text) override;
};

// TRMR, the booklet trim: "0" when "BookletTrim" is "Off", else the trimming amount when it is
// above 0.
class CPjlCommand_TRMR : public CPjlCommand
{
public:
    using CPjlCommand::CPjlCommand;
    void Append(std::string& text) override;
    // Half the longer side of the standard paper size, in hundreds of its unit (rounded), less
    // "TrimWidth". "StandardPaperSize" names the feature whose option is that paper size; its
    // sides are the paper size's "PaperDimension". 0 when any of it cannot be read or is no
    // number, or when the amount does not fit 32 bits.
    INT GetTrimValue() const;
};

// BKLT, booklet division: "OFF" outside the booklet gate, else by "Divide".
class CPjlCommand_BKLT : public CPjlCommand
{
public:
    using CPjlCommand::CPjlCommand;
    void Append(std::string& text) override;
};

// BKDN, the sheets per booklet subset, inside the booklet gate: the digits that end the option
// of "MaxBookletNumber" (automatic subsets) or "SheetsPerSubsets" (custom subsets). The device
// takes at most two characters; a longer value is not written (a cut one would be another
// number).
class CPjlCommand_BKDN : public CPjlCommand
{
public:
    using CPjlCommand::CPjlCommand;
    void Append(std::string& text) override;
};

// BKSG, the booklet's binding side inside the booklet gate: "LEFT" or "RIGHT" by "BindEdge".
class CPjlCommand_BKSG : public CPjlCommand
{
public:
    using CPjlCommand::CPjlCommand;
    void Append(std::string& text) override;
};

// BKTP, the booklet's sheet count the rendering side counted, for a folded booklet of automatic
// subsets; nothing without a count (the user-interface plug-in has none).
class CPjlCommand_BKTP : public CPjlCommand
{
public:
    using CPjlCommand::CPjlCommand;
    void Append(std::string& text) override;
};

} // namespace Zqpf
