/*
 * Turns collected texts into one message box. Paragraphs are stored with their inserts, resource
 * texts being loaded when they are added, and formatting waits until BuildText, which both ways of
 * showing call anew. A paragraph with inserts goes through FormatMessageText, which scans its
 * conversions before handing it to FormatMessageW; a refusal or a failure returns the raw text, so
 * the box still has something to show.
 */
#include "framework/constraints/CMessage.h"

#include "framework/model/manager/IDataMgr.h"

#include "platform/errors.h"
#include "platform/format_message.h"
#include "platform/memory.h"
#include "platform/message_box.h"

#include <array>
#include <string_view>
#include <utility>

namespace Zqpf {

namespace {

// True when every insert of the text reads its argument as a text ("%n" or "%n!...s!" without
// a width or precision taken from another insert). Every argument of a box is a text, so any
// other conversion would show a text's address as a number.
bool InsertsAreTexts(std::u16string_view text)
{
    for (size_t i = text.find(u'%'); i != std::u16string_view::npos; i = text.find(u'%', i)) {
        ++i;
        if (i >= text.size()) break;
        // "%0" lands here with the other escapes. Stepping past the character matters for "%%1":
        // the second percent is consumed, so "%1" is not taken for an insert.
        if (text[i] < u'1' || text[i] > u'9') {
            ++i; // an escape: its character is not the start of another one
            continue;
        }
        ++i;
        // A second digit belongs to the number, as in "%12"; a third is plain text.
        if (i < text.size() && text[i] >= u'0' && text[i] <= u'9') ++i;
        if (i >= text.size() || text[i] != u'!') continue;
        const size_t close = text.find(u'!', i + 1);
        if (close == std::u16string_view::npos) return false;
        const std::u16string_view spec = text.substr(i + 1, close - i - 1);
        // "-3s" passes; "x" fails on its last character and "*s" on the star.
        if (spec.empty() || spec.back() != u's' || spec.find(u'*') != std::u16string_view::npos) return false;
        i = close + 1;
    }
    return true;
}

} // namespace

std::u16string FormatMessageText(const std::u16string& text, const std::vector<std::u16string>& inserts)
{
    if (!InsertsAreTexts(text)) return text;
    static const char16_t kEmpty[] = u"";
    std::array<DWORD_PTR, kMessageArgumentSlots> arguments;
    arguments.fill(reinterpret_cast<DWORD_PTR>(kEmpty));
    // The array borrows the characters of `inserts`, which must stay unchanged until
    // FormatMessageW returns.
    for (size_t i = 0; i < inserts.size() && i < kMaxMessageInsert; ++i)
        arguments[i] = reinterpret_cast<DWORD_PTR>(inserts[i].c_str());
    // With FORMAT_MESSAGE_ALLOCATE_BUFFER the buffer parameter takes the address of a pointer,
    // hence the cast below; starting at null lets a failed call be recognised.
    LPWSTR formatted = nullptr;
    const DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_STRING | FORMAT_MESSAGE_ALLOCATE_BUFFER |
                                            FORMAT_MESSAGE_ARGUMENT_ARRAY,
                                        text.c_str(), 0, 0, reinterpret_cast<LPWSTR>(&formatted), 0,
                                        reinterpret_cast<va_list*>(arguments.data()));
    if (!formatted) return text;
    std::u16string result(formatted, length);
    LocalFree(formatted);
    return result;
}

bool CMessage::IsConsent(int answer)
{
    return answer == IDOK || answer == IDYES;
}

CMessage::CMessage(IDataMgr& dataMgr, std::u16string moduleNames, HWND owner, UINT style)
    : m_dataMgr(dataMgr), m_moduleNames(std::move(moduleNames)), m_owner(owner), m_style(style)
{
}

CMessage::~CMessage() = default;

std::u16string CMessage::Load(UINT id) const
{
    std::u16string text;
    if (!m_dataMgr.LoadString(m_moduleNames, id, text)) text.clear();
    return text;
}

void CMessage::SetCaption(const std::u16string& text)
{
    m_caption = text;
}

void CMessage::LoadCaption(UINT id)
{
    m_caption = Load(id);
}

void CMessage::AddText(const std::u16string& text, const std::vector<std::u16string>& inserts)
{
    m_paragraphs.push_back({text, inserts});
}

void CMessage::AddResourceText(UINT id, const std::vector<std::u16string>& inserts)
{
    m_paragraphs.push_back({Load(id), inserts});
}

std::u16string CMessage::BuildText() const
{
    std::u16string text;
    for (const Paragraph& p : m_paragraphs) text += p.inserts.empty() ? p.text : FormatMessageText(p.text, p.inserts);
    return text;
}

int CMessage::Show()
{
    // The temporary from BuildText lives until the call returns, so its pointer holds while the
    // box is open.
    return MessageBoxW(m_owner, BuildText().c_str(), m_caption.c_str(), m_style);
}

int CMessage::ShowWithCheck(int defaultResult, const std::u16string& valueName)
{
    const std::u16string text = BuildText() + u"\n";
    return SHMessageBoxCheckW(m_owner, text.c_str(), m_caption.c_str(), m_style, defaultResult,
                              valueName.c_str());
}

} // namespace Zqpf
