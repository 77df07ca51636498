/*
 * Shows warnings made from texts that the caller has already formatted. _01 tidies a control's
 * label before using it as an insert, and _86 assembles a box of two paragraphs itself.
 */
#include "framework/constraints/CCstMessage_Text.h"

namespace Zqpf {

int CCstMessage_01::ShowMessage(const std::u16string& label, const std::u16string& minimum,
                                const std::u16string& maximum)
{
    std::u16string shown = label;
    // The hint is found only if the label spells both limits exactly as the arguments do;
    // otherwise nothing is cut off.
    const std::u16string hint = u"[" + minimum + u"\uFF5E" + maximum + u"]";
    if (const size_t at = shown.find(hint); at != std::u16string::npos) shown.erase(at);
    if (const size_t at = shown.find(u'\n'); at != std::u16string::npos) shown[at] = u' ';
    return ShowOne(CMessage::kWarning, 4030, 4031, {shown, minimum, maximum});
}

int CCstMessage_86::ShowMessage(const std::string& feature, const std::u16string& text1,
                                const std::u16string& text2)
{
    // ShowOne takes one text id with its inserts, so the second paragraph needs a message built by
    // hand. It uses the same line text as the feature and option pairs.
    CMessage message = NewMessage(CMessage::kWarning);
    message.LoadCaption(4097);
    message.AddResourceText(4098, {Name(feature)});
    message.AddResourceText(kPairLine, {text1, text2});
    return message.Show();
}

} // namespace Zqpf
