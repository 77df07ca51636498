#pragma once
// The constraint handler of the controls bound to the poster settings (the page layout of the
// KVL language, the poster mode and the KVL paper-size boxes): every change goes through the
// description's rules as usual and is then checked against the papers (CCstPosterChecker),
// whose message names a conflict; the settings stay as they were changed.
//
// The handler wraps the data manager's handler (borrowed) and owns nothing; the control window
// (may be null) owns the poster messages. Each control owns its handler and deletes it after
// the display information that borrows it.

#include "framework/constraints/CCstHandler_Override.h"
#include "framework/constraints/CConstraintActions.h"

#include "platform/types.h"

#include <string>

namespace Zqpf {

class IDataMgr;

class CCstHandler_Poster : public CCstHandler_Override
{
public:
    CCstHandler_Poster(ICstHandler* handler, IDataMgr* data, HWND window)
        : CCstHandler_Override(handler), m_data(data), m_window(window)
    {
    }

    // The change checked as the wrapped rules check it; its action is always a poster action.
    std::unique_ptr<CConstraintAction> CreateConstraintAction(const char* feature, const char* option,
                                                              CWhyCstInfo* why) override;
    // The poster check after a change: false when a watched setting cannot be read.
    virtual bool CheckPoster(const std::string& feature, const std::string& value);

private:
    IDataMgr* m_data;
    HWND m_window;
};

// The action of a poster-bound change: the ordinary action of the rules' verdict (or, where no
// rule fired, the plain write), then the poster check. It carries the verdict's action value,
// whatever its base's own would be.
class CConstraintAction_Poster : public CConstraintAction_SelectionChange
{
public:
    CConstraintAction_Poster(INT type, CCstHandler_Poster* poster)
        : CConstraintAction_SelectionChange(type), m_poster(poster)
    {
    }

    bool Execute(const char* feature, const char* option, IDeviceModelMgr* model, CWhyCstInfo* why,
                 ICstHandler* handler, CCstMessageCreator* messages) override;
    // The ordinary action without messages; no poster check either.
    bool ExecuteQuietly(const char* feature, const char* option, IDeviceModelMgr* model,
                        ICstHandler* handler) override;

private:
    CCstHandler_Poster* m_poster;
};

} // namespace Zqpf
