#pragma once
// CPjlCommand_JOBINFOBLOCK: the job-information comment block of PostScript headers, a fixed
// key/value description of the job for the device:
//
//   @PJL COMMENT ZQJOBINFO VERSION=1.5.0
//   @PJL COMMENT ZQJOBINFO BEGIN
//   @PJL COMMENT ZQJOBINFO PDLTYPE=PDL[POSTSCRIPT]:VERSION[<level>]
//   ... JOBTYPE, JOBCOPIES, PAGECOPIES, DUPLEXTYPE, COLORMODE, NUP, BOOKLETTYPE, STAPLE, PUNCH
//   ... with "pfsst_PJLJobInfoCommentExtention" "On": NUPEX, STAPLEEX, SADDLESTAPLE,
//       PUNCHEX=HOLES[..]:LOCATION[..], ORIENTATION, MIXEDSIZETYPE, BINDMARGIN
//   @PJL COMMENT ZQJOBINFO END
//
// PCL XL and KVL jobs get nothing. A fax or form job (by "JobType") leaves out the copies,
// duplex, booklet, staple and punch lines. A setting that cannot be read (or reads empty)
// removes only its own line; the block is always closed by END, which the form registration
// looks for. Values are fixed words or option keywords of the description; a line whose value
// could end it (a control character or a double quote), or that would be longer than 1023
// characters, is left out rather than cut.

#include "framework/jobheader/CPjlCommand.h"

#include <string>
#include <string_view>

namespace Zqpf {

class CPjlCommand_JOBINFOBLOCK : public CPjlCommand
{
public:
    using CPjlCommand::CPjlCommand;
    void Append(std::string& text) override;

    // "@PJL COMMENT ZQJOBINFO key=value" with the line end; false, nothing written, for a value
    // that cannot stand in the line.
    bool AppendJobInfoLine(std::string& text, std::string_view key, std::string_view value);

    // The lines of the block, in its order.
    void AppendPdlType(std::string& text);
    // JOBTYPE; answers whether the job is a print job (also when "JobType" cannot be read).
    bool AppendJobType(std::string& text);
    void AppendCopies(std::string& text);
    void AppendDuplexType(std::string& text);
    void AppendColorMode(std::string& text);
    void AppendNup(std::string& text);
    void AppendBookletType(std::string& text);
    void AppendStaple(std::string& text);
    void AppendPunchState(std::string& text);

    // The extension lines: the N-up image order, the staple position (none for "NONE"), saddle
    // stapling, the punch holes and position (none for "NONE"), the printed sheet's orientation,
    // the mixed-size type (always written) and the binding margin.
    void AppendNupOrder(std::string& text);
    void AppendStaplePosition(std::string& text);
    void AppendSaddleStaple(std::string& text);
    void AppendPunch(std::string& text);
    void AppendOrientation(std::string& text);
    void AppendMixedSizeType(std::string& text);
    void AppendBindMargin(std::string& text);

private:
    // Each leaves `value` as it is when a setting it needs cannot be read.
    void GetBookletOrientation(std::string& value) const;
    void GetNupOrientationWord(std::string& value) const;
    void GetPlainOrientation(std::string& value) const;
    // The sheet's orientation option under N-up: S_OK with "Portrait" or "Landscape"; E_FAIL
    // when "Orientation" cannot be read or the N-up setting is unknown.
    HRESULT GetNupSheetOrientation(std::string& option) const;
    // 0 "MultipleUp" unreadable, 1 the sheet keeps its orientation (1, 4, 9 or 16 up), 2 it turns.
    int GetNupRotationKind() const;
    bool IsImageRotated() const;
};

} // namespace Zqpf
