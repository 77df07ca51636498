#pragma once
// The constraint messages whose caller gives the caption and text ids: ShowMessage (caption
// id, text id, ...) shows one paragraph with the inserts of the class and answers the button
// pressed.

#include "framework/constraints/CCstMessage.h"

#include <string>

namespace Zqpf {

// One paragraph without inserts; only the style tells them apart.
template <UINT Style> class CCstMessage_Given : public CCstMessage
{
public:
    static constexpr UINT kStyle = Style;

    using CCstMessage::CCstMessage;
    virtual int ShowMessage(UINT caption, UINT text) { return ShowOne(Style, caption, text); }
};

// Deleting the selected user watermark.
using CCstMessage_32 = CCstMessage_Given<CMessage::kWarning>;
// Deleting special pages (Yes and No).
using CCstMessage_94 = CCstMessage_Given<CMessage::kYesNo>;
// The custom form dialog on OK (OK and Cancel).
using CCstMessage_102 = CCstMessage_Given<CMessage::kOkCancel>;

// The style is given too; the one insert is a text that the caller keeps alive until the
// message is deleted.
class CCstMessage_10 : public CCstMessage
{
public:
    CCstMessage_10(IDataMgr& dataMgr, std::u16string moduleNames, HWND owner, const std::u16string& insert,
                   UINT style);
    virtual int ShowMessage(UINT caption, UINT text);

private:
    const std::u16string& m_insert;
    UINT m_style;
};

// Insert: the display name of the subject feature (inserts and exceptions dialogs).
class CCstMessage_90 : public CCstMessage
{
public:
    CCstMessage_90(IDataMgr& dataMgr, std::u16string moduleNames, HWND owner, std::string feature);
    virtual int ShowMessage(UINT caption, UINT text);

private:
    std::string m_feature;
};

// Yes and No; insert: the caller's text (deleting a custom form).
class CCstMessage_97 : public CCstMessage
{
public:
    using CCstMessage::CCstMessage;
    virtual int ShowMessage(UINT caption, UINT text, const std::u16string& insert);
};

} // namespace Zqpf
