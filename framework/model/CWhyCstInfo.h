#pragma once
// CWhyCstInfo: the answer of a constraint check, why a feature may not simply take an option.
//
// The constraint handler fills it while it tests an option against the description's rules:
// the strongest action of the rules that fired (an action value, see ICstHandler.h), the
// settings that made them fire (causes: at most one per feature, the first one kept), what the
// rules want changed (solutions, in rule order; one feature may occur more than once), the
// message text of the last rule that fired, and the switch values of the constraint macros the
// check read (only for a check with switches). The caller creates the record empty, hands it
// to one handler operation, reads it and destroys it; controls may also fill one themselves
// before they show a message. Records are plain values, used on one thread.
//
// The record lives with the settings model because the model's own checks create and read it
// as well as the constraint engine above it.

#include "platform/types.h"

#include <string>
#include <vector>

namespace Zqpf {

class CWhyCstInfo
{
public:
    // One (feature, option, action) triple: a cause or a solution.
    struct CEntry
    {
        std::string feature;
        std::string option;
        INT action = 0;

        friend bool operator==(const CEntry&, const CEntry&) = default;
    };
    // One switch value a macro read during the check, with the action of the rule that fired.
    struct CSwitchValue
    {
        std::string name;
        std::string value;
        INT action = 0;

        friend bool operator==(const CSwitchValue&, const CSwitchValue&) = default;
    };

    CWhyCstInfo();
    virtual ~CWhyCstInfo();

    // Empties the three lists, sets the action level to 0 and empties the text.
    virtual void Clear();
    virtual const std::vector<CEntry>& GetCauses() const;
    virtual const std::vector<CSwitchValue>& GetSwitchValues() const;
    virtual const std::vector<CEntry>& GetSolutions() const;
    virtual INT GetAction() const;
    virtual const std::string& GetText() const;
    virtual void SetAction(INT action);
    virtual void SetText(const std::string& text);
    // Appends the cause unless a cause of the same feature is already listed (the first wins).
    virtual void AddCause(const std::string& feature, const std::string& option, INT action);
    // Appends, also when the name is listed already.
    virtual void AddSwitchValue(const std::string& name, const std::string& value, INT action);
    // Appends, also when the feature is listed already.
    virtual void AddSolution(const std::string& feature, const std::string& option, INT action);

private:
    INT m_action = 0;
    std::vector<CEntry> m_causes;
    std::vector<CEntry> m_solutions;
    std::string m_text;
    std::vector<CSwitchValue> m_switchValues;
};

} // namespace Zqpf
