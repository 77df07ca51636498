#pragma once
// The constraint messages about the length limits of a text box: the feature's display name
// (N) with its "*MinLength:" (Min, "0" when missing) and "*MaxLength:" (Max, empty when
// missing). Each answers the button pressed of a warning box.
//
//   _24, _24_forRetrieveDocName    Show: {N, Min, Max, Max/2}   multi-byte texts
//   _41                            Show: {N, Min, Max}
//   _54                            Show: {N, Min, Max}          single-byte texts
//   _119, _119_forRetrieveDocName  Show: {N, Min, Max}
//   _05   ShowMessage (text): {text, Min, Max}
//   _48   Show: {Min, Max, Max/2 of "FormFolder", Max of "FormName"}
//   _55   ShowMessage (feature, number): {N(feature), number, Max(feature)}
//   _96   ShowMessage (feature): {N(feature), Max(feature)}
// Max/2 is half the maximum read as a decimal number, 0 without one (HalfOfText).

#include "framework/constraints/CCstMessage_Subject.h"

#include <string>
#include <utility>
#include <vector>

namespace Zqpf {

// {N, Min, Max} and, with HalfMax, Max/2 of the subject feature.
template <UINT Caption, UINT Text, bool HalfMax> class CCstMessage_LengthLimits : public CCstMessage_Subject
{
public:
    static constexpr UINT kStyle = CMessage::kWarning;

    using CCstMessage_Subject::CCstMessage_Subject;
    int Show() override
    {
        std::u16string minimum, maximum;
        Limits(m_feature, minimum, maximum);
        std::vector<std::u16string> inserts = {Name(m_feature), minimum, maximum};
        if (HalfMax) inserts.push_back(HalfOfText(maximum));
        return ShowOne(kStyle, Caption, Text, inserts);
    }
};

// A length message whose display name is the variant of a key of the caller's (a text box that
// shares its feature with others), not the default text.
template <typename Base> class CCstMessage_ForVariantKey : public Base
{
public:
    CCstMessage_ForVariantKey(IDataMgr& dataMgr, std::u16string moduleNames, HWND owner, std::string feature,
                              std::string variantKey)
        : Base(dataMgr, std::move(moduleNames), owner, std::move(feature)),
          m_variantKey(std::move(variantKey))
    {
    }
    void GetDisplayName(const std::string& feature, std::u16string& text) override
    {
        text = this->NameForKey(feature, m_variantKey);
    }

private:
    std::string m_variantKey;
};

using CCstMessage_24 = CCstMessage_LengthLimits<4016, 4017, true>;
using CCstMessage_24_forRetrieveDocName = CCstMessage_ForVariantKey<CCstMessage_24>;
using CCstMessage_41 = CCstMessage_LengthLimits<4067, 4068, false>;
using CCstMessage_54 = CCstMessage_LengthLimits<4024, 4025, false>;
using CCstMessage_119 = CCstMessage_LengthLimits<4172, 4173, false>;
using CCstMessage_119_forRetrieveDocName = CCstMessage_ForVariantKey<CCstMessage_119>;

class CCstMessage_05 : public CCstMessage_Subject
{
public:
    using CCstMessage_Subject::CCstMessage_Subject;
    virtual int ShowMessage(const std::u16string& text);
};

class CCstMessage_48 : public CCstMessage
{
public:
    using CCstMessage::CCstMessage;
    int Show() override;
};

class CCstMessage_55 : public CCstMessage
{
public:
    using CCstMessage::CCstMessage;
    virtual int ShowMessage(const std::string& feature, INT number);
};

class CCstMessage_96 : public CCstMessage
{
public:
    using CCstMessage::CCstMessage;
    virtual int ShowMessage(const std::string& feature);
};

} // namespace Zqpf
