#pragma once
// CCstMessageCreator: the factory through which the constraint actions get their messages.
//
// The actions run inside the settings model and know no windows or string libraries; the
// creator carries that context (the data manager, the names of the string libraries, the owner
// window) and turns an action kind or a message id into a ready constraint message initialised
// with a copy of it. The data manager builds one on its stack for each checked option change;
// controls whose rules need messages of their own pass a subclass that overrides CreateMessage
// for their message ids and falls back to this one for the rest.
//
// CreateMessage (kind, id), by the action kind:
//   2 CHANGE            CCstMessage_16 with no pairs (its ConfirmChange reports the changes)
//   3 SELECTIONCHANGE   CCstMessage_08_WithCheck, Yes and No: a message of the CCstMessage_08
//                       family, which the action uses through CCstMessage_08::ShowMessage
//   4 SELECTION         CCstMessage_08, Yes and No (its ConfirmChange is the base's: true)
//   6 NOTALLOW          CCstMessage_07 (its ConfirmChange shows the refusal)
//   any other           the plain CCstMessage, which shows nothing and confirms everything
// The base ignores the id. An override may map an id to another class only for kinds other
// than 3, whose message must stay of the CCstMessage_08 family.
// CreateMessageByID (id): "WARNING_113" CCstMessage_113, "WARNING_115" CCstMessage_115, any
// other the plain CCstMessage.
//
// Both answer a new message that the caller owns, or null when it cannot be allocated (the
// caller then shows nothing). The data manager is borrowed. User-interface thread; no lock.
// The virtual operations keep their order: destructor, CreateMessageByID, CreateMessage.

#include "framework/constraints/CCstMessage.h"

#include <memory>
#include <string>

namespace Zqpf {

class IDataMgr;

class CCstMessageCreator
{
public:
    // The action kinds that CreateMessage maps (the constraint action values).
    static constexpr INT kChange = 2;
    static constexpr INT kSelectionChange = 3;
    static constexpr INT kSelection = 4;
    static constexpr INT kNotAllow = 6;

    CCstMessageCreator(IDataMgr& dataMgr, std::u16string moduleNames, HWND owner);
    virtual ~CCstMessageCreator();

    virtual std::unique_ptr<CCstMessage> CreateMessageByID(const std::string& id);
    virtual std::unique_ptr<CCstMessage> CreateMessage(INT kind, const std::string& id);

    IDataMgr& GetDataMgr() const { return m_dataMgr; }
    const std::u16string& GetModuleNames() const { return m_moduleNames; }
    HWND GetOwnerWindow() const { return m_owner; }

protected:
    // A new message of class T over the creator's context; null when it cannot be allocated.
    template <typename T, typename... Args> std::unique_ptr<CCstMessage> Make(Args&&... args) const;

private:
    IDataMgr& m_dataMgr;
    std::u16string m_moduleNames;
    HWND m_owner;
};

template <typename T, typename... Args>
std::unique_ptr<CCstMessage> CCstMessageCreator::Make(Args&&... args) const
{
    try {
        return std::make_unique<T>(m_dataMgr, m_moduleNames, m_owner, std::forward<Args>(args)...);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

} // namespace Zqpf
