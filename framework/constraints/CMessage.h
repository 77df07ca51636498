#pragma once
// CMessage: one message box of the settings model and the user interface.
//
// A box is a caption, an ordered list of paragraphs and a MessageBox style, shown to an owner
// window. Its texts are numbered texts of the string libraries (the module names, a list of
// library names as IDataMgr::LoadString takes it), loaded through the data manager; a text that
// cannot be loaded is empty, and the box is shown in any case.
//
// A paragraph with inserts is formatted with FormatMessageW: "%1" is its first insert, "%2" the
// second and so on, and the message escapes apply ("%%", "%n", ...). The texts come from
// resource libraries and descriptions, so they are not trusted: the inserts go to FormatMessageW
// as an argument array of kMessageArgumentSlots entries, the given inserts followed by empty
// texts, so a text that names more inserts than it was given reads empty ones and never an
// argument that is not there; a paragraph that cannot be formatted (a conversion the message
// escapes do not take, a result beyond their bound) is shown as it stands, and so is one whose
// inserts are not all written as texts (a number conversion such as "%1!x!", or a width taken
// from another insert, would read a text's address as a number). A paragraph without
// inserts is taken as it stands: its '%' forms are not read. Paragraphs are joined without a
// separator; the texts carry their own line breaks.
//
// Built on the caller's stack, shown, destroyed; it keeps nothing of a shown box. The data
// manager is borrowed. Used on the user-interface thread; no lock.

#include "platform/types.h"

#include <string>
#include <vector>

namespace Zqpf {

// One paragraph formatted over its inserts as a box formats it (see above): the text as it
// stands when it cannot be formatted.
std::u16string FormatMessageText(const std::u16string& text, const std::vector<std::u16string>& inserts);

class IDataMgr;

class CMessage
{
public:
    // The styles of the system's boxes.
    static constexpr UINT kWarning = 48;  // MB_ICONWARNING, OK
    static constexpr UINT kOkCancel = 65; // MB_OKCANCEL | MB_ICONINFORMATION
    static constexpr UINT kYesNo = 68;    // MB_YESNO | MB_ICONINFORMATION

    // True for the answers that consent: IDOK and IDYES. A failed box (0, or -1 for a box with
    // a check box) is a refusal.
    static bool IsConsent(int answer);

    CMessage(IDataMgr& dataMgr, std::u16string moduleNames, HWND owner, UINT style);
    virtual ~CMessage();

    virtual void SetCaption(const std::u16string& text);
    // The caption is text `id` of the module names.
    virtual void LoadCaption(UINT id);
    virtual void AddText(const std::u16string& text, const std::vector<std::u16string>& inserts = {});
    // Appends text `id` of the module names with its inserts.
    virtual void AddResourceText(UINT id, const std::vector<std::u16string>& inserts = {});
    // Shows the box (MessageBoxW) and answers the button pressed; 0 when it could not be shown.
    virtual int Show();
    // Shows the box with a "don't show again" check box (SHMessageBoxCheckW) under `valueName`,
    // its text followed by one more line break. Answers `defaultResult` at once, without a box,
    // once the user has ticked it; -1 when it could not be shown.
    virtual int ShowWithCheck(int defaultResult, const std::u16string& valueName);

    // The text the box shows: the paragraphs formatted and joined.
    std::u16string BuildText() const;
    const std::u16string& GetCaption() const { return m_caption; }
    UINT GetStyle() const { return m_style; }

private:
    struct Paragraph
    {
        std::u16string text;
        std::vector<std::u16string> inserts;
    };

    std::u16string Load(UINT id) const;

    IDataMgr& m_dataMgr;
    std::u16string m_moduleNames;
    HWND m_owner;
    UINT m_style;
    std::u16string m_caption;
    std::vector<Paragraph> m_paragraphs;
};

} // namespace Zqpf
