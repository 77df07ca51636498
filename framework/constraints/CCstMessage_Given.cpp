/*
 * Builds boxes whose caption and text ids come from the caller, each with one insert, and returns
 * what ShowOne answers. _10 and _90 receive what they show at construction and use it again on
 * each ShowMessage, while _97 receives its text with the call.
 */
#include "framework/constraints/CCstMessage_Given.h"

#include <utility>

namespace Zqpf {

// m_insert is bound to the caller's string and not copied, so a change made to that string before
// ShowMessage appears in the box.
CCstMessage_10::CCstMessage_10(IDataMgr& dataMgr, std::u16string moduleNames, HWND owner,
                               const std::u16string& insert, UINT style)
    : CCstMessage(dataMgr, std::move(moduleNames), owner), m_insert(insert), m_style(style)
{
}

int CCstMessage_10::ShowMessage(UINT caption, UINT text)
{
    return ShowOne(m_style, caption, text, {m_insert});
}

CCstMessage_90::CCstMessage_90(IDataMgr& dataMgr, std::u16string moduleNames, HWND owner, std::string feature)
    : CCstMessage(dataMgr, std::move(moduleNames), owner), m_feature(std::move(feature))
{
}

int CCstMessage_90::ShowMessage(UINT caption, UINT text)
{
    // The name is looked up at each call; the object keeps just the feature's key.
    return ShowOne(CMessage::kWarning, caption, text, {Name(m_feature)});
}

int CCstMessage_97::ShowMessage(UINT caption, UINT text, const std::u16string& insert)
{
    return ShowOne(CMessage::kYesNo, caption, text, {insert});
}

} // namespace Zqpf
