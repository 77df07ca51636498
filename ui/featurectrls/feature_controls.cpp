#include "ui/featurectrls/feature_controls.h"

#include "ui/featurectrls/margins/CMargins.h"
#include "ui/featurectrls/poster/CCstPosterChecker.h"

#include "ui/controls/display/session_seams.h"

#include <memory>

namespace Zqpf {

namespace {

// The margins model as the opening's margin check reads and repairs it.
class CMarginSets final : public IMarginSets
{
public:
    explicit CMarginSets(IDataMgr* data) : m_margins(data) {}
    std::string GetPaperSize(INT key) override { return m_margins.GetPaperSize(key); }
    RECT GetMargins(INT key) override
    {
        RECT margins{};
        m_margins.GetMargins(key, margins);
        return margins;
    }
    void ResetToDefault(INT key) override { m_margins.ResetToDefault(key); }

private:
    CMargins m_margins;
};

} // namespace

void RegisterFeatureControls()
{
    CSessionSeams& seams = EditSessionSeams();
    seams.makeMarginSets = [](IDataMgr* data) -> std::unique_ptr<IMarginSets> {
        return std::make_unique<CMarginSets>(data);
    };
    seams.checkPoster = [](IDataMgr* data, const std::string& feature, const std::string& value) {
        CCstPosterChecker checker(data, nullptr);
        if (checker.CheckChange(feature, value)) checker.ReportConflict(feature, value);
    };
}

} // namespace Zqpf
