#pragma once
// The constraint messages whose inserts are texts of the caller's. Each answers the button
// pressed.
//
//   _01   ShowMessage (label, minimum, maximum): a value out of its range      warning
//   _86   ShowMessage (feature, text1, text2): {N(feature)}; 4106 {text1, text2}  warning
//   _98   ShowMessage (text): {text}                                          warning
//   _Completed   ShowMessage (text): {text}                                   OK and Cancel

#include "framework/constraints/CCstMessage.h"

#include <string>

namespace Zqpf {

class CCstMessage_01 : public CCstMessage
{
public:
    using CCstMessage::CCstMessage;
    // 4030, 4031 {label', minimum, maximum}: label' is the label without its range hint
    // ("[" minimum U+FF5E maximum "]" and everything after it) and with its first line break
    // turned into a blank.
    virtual int ShowMessage(const std::u16string& label, const std::u16string& minimum,
                            const std::u16string& maximum);
};

class CCstMessage_86 : public CCstMessage
{
public:
    using CCstMessage::CCstMessage;
    virtual int ShowMessage(const std::string& feature, const std::u16string& text1,
                            const std::u16string& text2);
};

// One paragraph with one text of the caller's.
template <UINT Style, UINT Caption, UINT Text> class CCstMessage_OneText : public CCstMessage
{
public:
    static constexpr UINT kStyle = Style;

    using CCstMessage::CCstMessage;
    virtual int ShowMessage(const std::u16string& text) { return ShowOne(Style, Caption, Text, {text}); }
};

// Custom forms.
using CCstMessage_98 = CCstMessage_OneText<CMessage::kWarning, 4077, 4078>;
// A form registered on the device.
using CCstMessage_Completed = CCstMessage_OneText<CMessage::kOkCancel, 23084, 23085>;

} // namespace Zqpf
