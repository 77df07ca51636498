/*
 * Chooses the concrete message class for an action kind or a message id. Each branch goes through
 * Make, which passes the creator's context first and any extra arguments, such as the button
 * style, after it.
 */
#include "framework/constraints/CCstMessageCreator.h"

#include "framework/constraints/CCstMessage_Conflict.h"
#include "framework/constraints/CCstMessage_Fixed.h"

#include <utility>

namespace Zqpf {

CCstMessageCreator::CCstMessageCreator(IDataMgr& dataMgr, std::u16string moduleNames, HWND owner)
    : m_dataMgr(dataMgr), m_moduleNames(std::move(moduleNames)), m_owner(owner)
{
}

CCstMessageCreator::~CCstMessageCreator() = default;

std::unique_ptr<CCstMessage> CCstMessageCreator::CreateMessageByID(const std::string& id)
{
    // The match is exact and case-sensitive, so "warning_113" falls through to the plain message.
    if (id == "WARNING_113") return Make<CCstMessage_113>();
    if (id == "WARNING_115") return Make<CCstMessage_115>();
    return Make<CCstMessage>();
}

std::unique_ptr<CCstMessage> CCstMessageCreator::CreateMessage(INT kind, const std::string&)
{
    switch (kind) {
    case kChange:
        return Make<CCstMessage_16>();
    case kSelectionChange:
        // The explicit style lands in the message's own style member, which ShowMessage later uses
        // to compose the box.
        return Make<CCstMessage_08_WithCheck>(CMessage::kYesNo);
    case kSelection:
        return Make<CCstMessage_08>(CMessage::kYesNo);
    case kNotAllow:
        return Make<CCstMessage_07>();
    default:
        return Make<CCstMessage>();
    }
}

} // namespace Zqpf
