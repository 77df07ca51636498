#pragma once
// CCstPosterChecker: whether the poster settings fit the papers. Poster printing enlarges one
// page by the zoom percentage and tiles it over sheets of the output paper, so many across and
// so many down as the poster mode's code says (its "*DdmMap:", high byte across, low byte down).
// The description's rules cannot say whether a page fits its poster; this check computes it
// after a change and tells the user when the enlarged page is larger than the poster or so
// small that a whole row and column of sheets stay empty. The messages only inform.
//
// Built for one check: CheckChange with the proposed (feature, value), then ReportConflict with
// the same pair, then destroyed. The data manager is borrowed; the owner window (may be null)
// owns the messages. The opening of a sheet checks with ("DocProp", "OPEN"), which names the
// opening's own messages. One UI thread.

#include "platform/types.h"

#include <array>
#include <string>
#include <vector>

namespace Zqpf {

class IDataMgr;

class CCstPosterChecker
{
public:
    // Evaluate's answers.
    static constexpr INT kNothingToReport = 1;
    static constexpr INT kCannotEvaluate = 2;
    static constexpr INT kPageLargerThanPoster = 3;
    static constexpr INT kPosterLargerThanNeeded = 4;
    // The poster mode whose page lies turned on its sheets: one across, two down.
    static constexpr DWORD kTurnedPosterCode = 0x0102;

    CCstPosterChecker(IDataMgr* data, HWND owner);

    // Records the six watched settings ("PaperSize", "OutputPaperSize", "ApplicationZoom",
    // "SpecifyZoomValue", "PageLayout", "PosterMode") with `value` for `feature`. False when one
    // cannot be read; true without recording anything when "PDLKind" is not "KVL".
    bool CheckChange(const std::string& feature, const std::string& value);
    // Shows the message that Evaluate calls for (25 or 26 after a change, 34 or 35 at the
    // opening), naming the watched settings other than "PageLayout" and `feature`.
    void ReportConflict(const std::string& feature, const std::string& value);

    // 1 nothing to report, 2 cannot be evaluated, 3 the page is larger than the poster, 4 the
    // poster is larger than needed by a whole row and column. Sizes are computed in 64 bits; a
    // poster code or zoom that does not fit 32 bits, or a negative one, cannot be evaluated.
    INT Evaluate();
    // The recorded value of `name`; empty when it is not recorded.
    std::string GetWatchedValue(const std::string& name) const;
    // The imageable width and length of `paper` in the paper information's unit
    // ("SameAsPaperSize" is the recorded "PaperSize"); false without its paper information.
    bool GetImageableSize(const std::string& paper, INT64& width, INT64& length);

private:
    struct CWatched
    {
        std::string name;
        std::string value;
    };

    IDataMgr* m_data;
    bool m_opening = false;
    std::array<CWatched, 6> m_watched;
    std::vector<const CWatched*> m_involved;
    HWND m_owner;
};

} // namespace Zqpf
