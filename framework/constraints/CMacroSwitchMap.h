#pragma once
// CMacroSwitchMap: the switch values the constraint macros read during one check.
//
// While a capture is registered on the trial view (CCstDMM::SetSwitchCapture), every macro
// evaluated stores the name and the value of each switch it passes; the rule sets empty the
// capture before each rule and copy it into the why-information after a rule fires. Names are
// the switches' texts (a feature keyword, or "$" and a global attribute's name), ordered by
// name; a later value of the same name replaces the earlier one. The owner creates and deletes
// it around one check; nothing derives from it.

#include <map>
#include <string>

namespace Zqpf {

class CMacroSwitchMap
{
public:
    using Values = std::map<std::string, std::string>;

    // Sets the value of `name`, replacing an earlier one; 0.
    int SetValue(const std::string& name, const std::string& value);
    const Values& GetValues() const { return m_values; }
    void Clear() { m_values.clear(); }

private:
    Values m_values;
};

} // namespace Zqpf
