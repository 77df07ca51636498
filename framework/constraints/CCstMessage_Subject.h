#pragma once
// The constraint messages about one subject feature, given at construction: its display name
// (N) heads the inserts, with a number, a text of the caller's or the feature's value.
//
//   _29   Show: {N, number}                              warning
//   _30   Show: {N, text}                                OK and Cancel
//   _57   Show: {N, text}                                warning
//   _36   Show: {current value}; ShowMessage (value)     OK and Cancel
//   _59   Confirm (pairs): {N, text}, a line per pair, {text}; true if confirmed (OK and Cancel)
//   _60   Confirm (pairs): {N, text}, a line per pair; always true (warning)
//   _61   as _60 with other texts

#include "framework/constraints/CCstMessage.h"

#include <string>
#include <utility>
#include <vector>

namespace Zqpf {

// The base of the subject messages.
class CCstMessage_Subject : public CCstMessage
{
public:
    CCstMessage_Subject(IDataMgr& dataMgr, std::u16string moduleNames, HWND owner, std::string feature);
    const std::string& GetFeature() const { return m_feature; }

protected:
    std::string m_feature;
};

// {N, the caller's text}.
template <UINT Style, UINT Caption, UINT Text> class CCstMessage_NameAndText : public CCstMessage_Subject
{
public:
    static constexpr UINT kStyle = Style;

    CCstMessage_NameAndText(IDataMgr& dataMgr, std::u16string moduleNames, HWND owner, std::string feature,
                            std::u16string text)
        : CCstMessage_Subject(dataMgr, std::move(moduleNames), owner, std::move(feature)),
          m_text(std::move(text))
    {
    }
    int Show() override { return ShowOne(Style, Caption, Text, {Name(m_feature), m_text}); }

private:
    std::u16string m_text;
};

// Watermark and favourite names already in use.
using CCstMessage_30 = CCstMessage_NameAndText<CMessage::kOkCancel, 4020, 4021>;
using CCstMessage_57 = CCstMessage_NameAndText<CMessage::kWarning, 4099, 4105>;

// {N, the caller's text}, a line per pair, and with a closing text {the caller's text} a
// question; without one a report that always answers true.
template <UINT Style, UINT Caption, UINT Text, UINT Closing>
class CCstMessage_ConfirmPairs : public CCstMessage_Subject
{
public:
    static constexpr UINT kStyle = Style;

    CCstMessage_ConfirmPairs(IDataMgr& dataMgr, std::u16string moduleNames, HWND owner, std::string feature,
                             std::u16string text)
        : CCstMessage_Subject(dataMgr, std::move(moduleNames), owner, std::move(feature)),
          m_text(std::move(text))
    {
    }
    bool Confirm(const CFeatureOptionPairs& pairs) override
    {
        CMessage message = NewMessage(Style);
        message.LoadCaption(Caption);
        message.AddResourceText(Text, {Name(m_feature), m_text});
        AddPairs(message, pairs, [](const CFeatureOptionPair&) { return true; });
        if constexpr (Closing != 0) {
            message.AddResourceText(Closing, {m_text});
            return CMessage::IsConsent(message.Show());
        } else {
            message.Show();
            return true;
        }
    }

private:
    std::u16string m_text;
};

// Loading favourites.
using CCstMessage_59 = CCstMessage_ConfirmPairs<CMessage::kOkCancel, 4139, 4140, 4141>;
using CCstMessage_60 = CCstMessage_ConfirmPairs<CMessage::kWarning, 4142, 4143, 0>;
using CCstMessage_61 = CCstMessage_ConfirmPairs<CMessage::kWarning, 4146, 4147, 0>;

// {N, number in decimal}: too many watermarks or favourites.
class CCstMessage_29 : public CCstMessage_Subject
{
public:
    CCstMessage_29(IDataMgr& dataMgr, std::u16string moduleNames, HWND owner, std::string feature,
                   INT number);
    int Show() override;

private:
    INT m_number;
};

// {the subject's current value}: deleting a watermark or a favourite.
class CCstMessage_36 : public CCstMessage_Subject
{
public:
    using CCstMessage_Subject::CCstMessage_Subject;
    // ShowMessage with the feature's current value as text (empty when it cannot be read).
    int Show() override;
    virtual int ShowMessage(const std::u16string& value);
};

} // namespace Zqpf
