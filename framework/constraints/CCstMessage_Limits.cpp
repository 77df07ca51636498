/*
 * Fills warning boxes with the length limits of a feature, which Limits writes into local strings
 * just before ShowOne formats them. _05 takes the limits of the feature given at construction, _55
 * and _96 those of the feature given with the call, and _48 combines two fixed features.
 */
#include "framework/constraints/CCstMessage_Limits.h"

namespace Zqpf {

int CCstMessage_05::ShowMessage(const std::u16string& text)
{
    std::u16string minimum, maximum;
    Limits(m_feature, minimum, maximum);
    return ShowOne(CMessage::kWarning, 4125, 4126, {text, minimum, maximum});
}

int CCstMessage_48::Show()
{
    std::u16string minimum, maximum, unused, nameMaximum;
    Limits("FormFolder", minimum, maximum);
    // Only the maximum of "FormName" is shown; its minimum goes to `unused` because Limits fills
    // both. With limits 2 and 12 for the folder and a maximum of 8 for the name, the inserts are
    // 2, 12, 6 and 8.
    Limits("FormName", unused, nameMaximum);
    return ShowOne(CMessage::kWarning, 4069, 4070, {minimum, maximum, HalfOfText(maximum), nameMaximum});
}

int CCstMessage_55::ShowMessage(const std::string& feature, INT number)
{
    std::u16string minimum, maximum;
    Limits(feature, minimum, maximum);
    // The minimum is read but not shown: 40 against a maximum of 31 gives the name, "40" and "31".
    return ShowOne(CMessage::kWarning, 4026, 4027, {Name(feature), DecimalText(number), maximum});
}

int CCstMessage_96::ShowMessage(const std::string& feature)
{
    std::u16string minimum, maximum;
    Limits(feature, minimum, maximum);
    return ShowOne(CMessage::kWarning, 4095, 4096, {Name(feature), maximum});
}

} // namespace Zqpf
