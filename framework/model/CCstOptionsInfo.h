#pragma once
// CCstOptionsInfo: the constraint levels of the options of one feature, as the controls show
// them (dimmed, hidden, marked), each with the message text of the rule that set it.
//
// At most one record per option, in the order the options were first added. A level is an
// action value of the constraint rules (see ICstHandler.h). The caller creates the record
// empty, has the constraint handler fill it (ICstHandler::GetOptionConstraints) and walks the
// list. Used on one thread.

#include "platform/types.h"

#include <string>
#include <vector>

namespace Zqpf {

class CCstOptionsInfo
{
public:
    struct COption
    {
        std::string option;
        INT level = 0;
        std::string text;

        friend bool operator==(const COption&, const COption&) = default;
    };

    CCstOptionsInfo();
    virtual ~CCstOptionsInfo();

    virtual const std::vector<COption>& GetList() const;
    // An option listed with a lower level takes this level and text; listed with an equal or
    // higher level it keeps its record; an option not listed is appended.
    virtual void Add(const std::string& option, INT level, const std::string& text);
    // Takes the records of `other` (the forced rules' levels over this, the normal rules'): for
    // an option listed in both, the other level and text replace this record unless the other
    // level is below 6 while this level is 6 or more (a refusal is never lifted by a weaker
    // forced level). Options only `other` lists are appended afterwards, in its order.
    virtual void Merge(const CCstOptionsInfo& other);

private:
    std::vector<COption> m_list;
};

} // namespace Zqpf
