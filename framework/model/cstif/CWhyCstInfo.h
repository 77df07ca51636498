#pragma once
// CWhyCstInfo: the constraint engine's answer to "what happens if this feature takes this
// option": the strongest action of the rules that fired, why (the causes: the current options
// of the features that made the rules fire), what the rules want changed (the solutions), the
// message of the last rule that fired, and the switch values captured during the check.
//
// The caller creates the record empty, hands it to a check of the constraint handler, reads
// it and destroys it. Actions are the rule action values (0 none, 1 silent change, 2 change,
// 3 selection change, 4 selection, 5 marked, 6 not allowed, 7 show, 8 checked, 9 dim, 10 hide).
// The record lives in the settings model's layer because the model's checks read it; the
// constraint engine fills it. One thread at a time.

#include "platform/types.h"

#include <list>
#include <string>

namespace Zqpf {

// One (feature, option) of a constraint answer with the action of the rule that named it.
struct CCstEntry
{
    std::string feature;
    std::string option;
    INT action = 0;

    friend bool operator==(const CCstEntry&, const CCstEntry&) = default;
};

// One captured switch value.
struct CCstSwitchValue
{
    std::string name;
    std::string value;
    INT action = 0;

    friend bool operator==(const CCstSwitchValue&, const CCstSwitchValue&) = default;
};

class CWhyCstInfo
{
public:
    CWhyCstInfo() = default;
    virtual ~CWhyCstInfo() = default;

    // Empties the three lists, sets the action to 0 and empties the text.
    virtual void Clear();
    virtual const std::list<CCstEntry>& GetCauses() const { return m_causes; }
    virtual const std::list<CCstSwitchValue>& GetSwitchValues() const { return m_switchValues; }
    virtual const std::list<CCstEntry>& GetSolutions() const { return m_solutions; }
    virtual INT GetAction() const { return m_action; }
    virtual const std::string& GetText() const { return m_text; }
    virtual void SetAction(INT action) { m_action = action; }
    virtual void SetText(const std::string& text) { m_text = text; }
    // Appends, unless a cause of the same feature is listed already (the first one stays).
    virtual void AddCause(const std::string& feature, const std::string& option, INT action);
    virtual void AddSwitchValue(const std::string& name, const std::string& value, INT action);
    // Appends; one feature may be named more than once.
    virtual void AddSolution(const std::string& feature, const std::string& option, INT action);

private:
    INT m_action = 0;
    std::list<CCstEntry> m_causes;
    std::list<CCstEntry> m_solutions;
    std::string m_text;
    std::list<CCstSwitchValue> m_switchValues;
};

} // namespace Zqpf
