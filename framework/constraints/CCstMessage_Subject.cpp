/*
 * Keeps the subject feature's key for the messages derived from CCstMessage_Subject and shows two
 * of them. The display name or current value is fetched from the key when the box is shown, not at
 * construction, so it reflects the data manager at that moment. In _36, Show reads the value and
 * passes it on to ShowMessage.
 */
#include "framework/constraints/CCstMessage_Subject.h"

#include "framework/model/manager/IDataMgr.h"

#include "platform/errors.h"

#include <utility>

namespace Zqpf {

CCstMessage_Subject::CCstMessage_Subject(IDataMgr& dataMgr, std::u16string moduleNames, HWND owner,
                                         std::string feature)
    : CCstMessage(dataMgr, std::move(moduleNames), owner), m_feature(std::move(feature))
{
}

CCstMessage_29::CCstMessage_29(IDataMgr& dataMgr, std::u16string moduleNames, HWND owner, std::string feature,
                               INT number)
    : CCstMessage_Subject(dataMgr, std::move(moduleNames), owner, std::move(feature)), m_number(number)
{
}

int CCstMessage_29::Show()
{
    return ShowOne(CMessage::kWarning, 4018, 4019, {Name(m_feature), DecimalText(m_number)});
}

int CCstMessage_36::Show()
{
    std::u16string value;
    // A failed read still leads to a box, with an empty insert, so the user is asked in either
    // case.
    if (FAILED(GetDataMgr().GetOptionW(m_feature, value))) value.clear();
    // ShowMessage is virtual, so an override in a derived class also changes what Show displays.
    return ShowMessage(value);
}

int CCstMessage_36::ShowMessage(const std::u16string& value)
{
    return ShowOne(CMessage::kOkCancel, 4022, 4023, {value});
}

} // namespace Zqpf
