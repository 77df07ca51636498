#pragma once
// The perfect-binding item: the JOBATTR attributes a perfect-binding finisher needs to glue the
// body sheets of a book into a cover and trim it, for every PDL kind.
//
// Nothing for fax and form jobs, unless "EnablePerfectBinding" is "True", or when a setting the
// item cannot do without is unreadable (the finishing, body and cover sizes with their paper
// dimensions and their kind by the description's "@CM_PaperSize_Fixed_PerfectBinding_..." macros,
// the cut method, the binding position). Then, in this order: the body attributes PBRE, PBTC,
// PBBP, PBBW, PBBH, PBTP, PBTW, PBTH; the cover attributes PBCI, PBCP, PBCH, PBCW, PBCQ, PBCC,
// PBCT; the shifts PBAH, PBAW, ISXO, ISXT, ISYO, ISYT, PBAT, PBAB, PBAF, PBAV, PBAX, PBAY, each
// when its switch is on and its values can be read. Sizes are the "PaperDimension" numbers
// divided by 100, short side first; the cover's height is its short side and its width the long
// one.

#include "framework/jobheader/CPjlCommand.h"

#include <string>

namespace Zqpf {

// The short and the long side of a paper.
struct PerfectBindingSize
{
    INT32 shortSide = 0;
    INT32 longSide = 0;
};

// The current option's "PaperDimension" of `feature`, each number divided by 100, the smaller
// first; false (both 0) when the option or its dimensions cannot be read.
bool ReadPaperDimension(IDeviceModelMgr* model, const std::string& feature, PerfectBindingSize& size);
// The trim of a body to its finishing size: "OFF" when they are equal, "FACE" when only the
// finishing short side is smaller, "FULLBLEED" when both of its sides are; false (and empty)
// for any other pair.
bool FullBleedMode(const PerfectBindingSize& body, const PerfectBindingSize& finishing, std::string& mode);

class CPjlCommand_PERFECTBINDING : public CPjlCommand
{
public:
    using CPjlCommand::CPjlCommand;
    void Append(std::string& text) override;

    // Reads what the item cannot do without; false at the first setting that fails.
    bool LoadSettings();
    void AppendBodyAttributes(std::string& text);
    void AppendCoverAttributes(std::string& text);
    void AppendShiftAttributes(std::string& text);

private:
    // "FORMALSIZE", or "CUSTOM" when the size is not among the macro's options; false when the
    // size or the macro cannot be read.
    bool GetPaperSizeKind(const char* feature, const char* macro, std::string& kind);
    void AppendCoverPrinting(std::string& text);
    void AppendCoverTray(std::string& text);
    void AppendFinishingSizeShift(std::string& text);
    // The image shifts of both sides, in 64 bits (the settings' sums and negations need them).
    bool GetImageShift(INT64& xo, INT64& xt, INT64& yo, INT64& yt);
    void AppendTrimAngleShift(std::string& text);
    void AppendTrimPositionShift(std::string& text);
    void AppendCoverShift(std::string& text);
    // True when the switch feature reads "True".
    bool IsOn(const char* feature) const;
    bool ReadInt(const char* feature, INT& value) const;

    std::string m_finishingKind;
    std::string m_coverKind;
    std::string m_bodyKind;
    PerfectBindingSize m_finishingSize;
    PerfectBindingSize m_coverSize;
    PerfectBindingSize m_bodySize;
    std::string m_cutMethod;
    std::string m_bindingPosition;
};

} // namespace Zqpf
