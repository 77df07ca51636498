/*
 * Looks up status and window texts in the message file and assembles them for display. The object
 * keeps just the file's path, so each query reads the file again and sees its present content. A
 * text travels from the profile reader as characters, back to bytes and then through the code page
 * 936 decoder. Two ways of reading exist: one treats missing and empty keys alike, the other tells
 * them apart so that window texts can fall back to what is already shown.
 */
#include "monitor/status/CStatusTexts.h"

#include "monitor/app/monitor_files.h"
#include "monitor/status/StatusCodeTable.h"

#include "platform/codepage.h"
#include "platform/window.h"

#include <cstdio>
#include <vector>

namespace {

constexpr char16_t kTextsSection[] = u"FW_MSG";
constexpr char16_t kDialogSection[] = u"DLG_MSG";
constexpr char16_t kWebsiteSection[] = u"WEBSITE";
constexpr char16_t kIndentedRowKey[] = u"V_CONSUM_N_END";
constexpr int kExplanationLines = 9;

// Widens char by char, which is right for ASCII alone; callers pass digits.
std::u16string Ascii(std::string_view text)
{
    return std::u16string(text.begin(), text.end());
}

} // namespace

std::u16string DecodeCp936(std::string_view bytes)
{
    size_t whole = 0;
    while (whole < bytes.size()) {
        const auto c = static_cast<unsigned char>(bytes[whole]);
        // A byte from 0x81 to 0xFE leads a pair. If its second byte is past the end, the loop
        // stops with `whole` before the pair, so the decoder gets no half character.
        const size_t width = c >= 0x81 && c <= 0xFE ? 2 : 1;
        if (whole + width > bytes.size()) break;
        whole += width;
    }
    if (whole == 0) return {};
    // The first call measures and the second fills; a failed measurement gives an empty text.
    const int n = MultiByteToWideChar(936, 0, bytes.data(), static_cast<int>(whole), nullptr, 0);
    if (n <= 0) return {};
    std::u16string text(static_cast<size_t>(n), u'\0');
    MultiByteToWideChar(936, 0, bytes.data(), static_cast<int>(whole), text.data(), n);
    return text;
}

std::u16string FillCodeLine(std::u16string_view format, std::u16string_view codeText)
{
    std::u16string line;
    bool filled = false;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] == u'%' && i + 1 < format.size()) {
            // Both signs are consumed together, so the second one cannot start a "%s": "%%s" stays
            // as it is.
            if (format[i + 1] == u'%') {
                line.append(u"%%");
                ++i;
                continue;
            }
            if (format[i + 1] == u's' && !filled) {
                line.append(codeText);
                filled = true;
                ++i;
                continue;
            }
        }
        line.push_back(format[i]);
    }
    return line;
}

CStatusTexts::CStatusTexts(std::u16string messageFile) : m_messageFile(std::move(messageFile)) {}

std::u16string CStatusTexts::CodeText(INT32 code)
{
    char text[16];
    // Pads to four digits but does not cut: 5 gives 0005 and 10001 stays 10001.
    std::snprintf(text, sizeof text, "%04d", static_cast<int>(code));
    return Ascii(text);
}

std::u16string CStatusTexts::Read(const char16_t* section, std::u16string_view key, DWORD width) const
{
    const std::u16string name(key);
    return DecodeCp936(Stm::ToAnsi(Stm::ReadProfileText(&m_messageFile, section, name.c_str(), u"", width)));
}

std::optional<std::u16string> CStatusTexts::ReadIfPresent(const char16_t* section, std::u16string_view key,
                                                          DWORD width) const
{
    const std::u16string name(key);
    // Two different fallbacks tell a missing key from one that holds either of them.
    const std::u16string a = Stm::ReadProfileText(&m_messageFile, section, name.c_str(), u"a", width);
    // A key that holds "a" answers "a" both times, while a missing key follows the fallback and
    // answers "b".
    if (a == u"a" && Stm::ReadProfileText(&m_messageFile, section, name.c_str(), u"b", width) == u"b")
        return std::nullopt;
    return DecodeCp936(Stm::ToAnsi(a));
}

std::u16string CStatusTexts::FirstText(size_t row) const
{
    const char16_t* key = Stm::StatusMessageKey(row);
    if (!key) return {};
    const std::u16string k(key);
    std::u16string text = Read(kTextsSection, k, kLineWidth);
    // Added even when the title is empty, so a row with a key and no file gives a bare CR LF.
    text += u"\r\n";
    const std::u16string codeLine = Read(kTextsSection, k + u"c2", kLineWidth);
    text += FillCodeLine(codeLine, CodeText(Stm::StatusCodeTable[row].Code));
    return text;
}

std::u16string CStatusTexts::SecondText(size_t row) const
{
    const char16_t* key = Stm::StatusMessageKey(row);
    if (!key) return {};
    const std::u16string k(key);
    const bool indented = k == kIndentedRowKey;
    std::u16string text;
    for (int i = 1; i <= kExplanationLines; ++i) {
        const std::u16string line = Read(kTextsSection, k + u"i" + Ascii(std::to_string(i)), kLineWidth);
        if (line.empty()) break;
        const std::u16string entry = (indented && (i == 2 || i == 3) ? u"    " : u"") + line + u"\r\n";
        // Counts blanks and CR LF too. With lines of 100 characters, five take 510 of the 512 and
        // the sixth would reach 612. Leaving the loop keeps a shorter later line from appearing
        // after a gap.
        if (text.size() + entry.size() > kSecondTextRoom) break;
        text += entry;
    }
    return text;
}

std::u16string CStatusTexts::SuppliesPage() const
{
    const std::u16string page = Read(kWebsiteSection, u"current", kWebsiteWidth);
    return page.empty() ? std::u16string(kDefaultSuppliesPage) : page;
}

bool CStatusTexts::NamesSuppliesPage() const
{
    return !Read(kWebsiteSection, u"current", kWebsiteWidth).empty();
}

std::u16string CStatusTexts::Localized(char16_t kind, int id, std::u16string_view current) const
{
    char number[16];
    // Three digits are a minimum: 7 gives T007, while 1427 gives I1427.
    std::snprintf(number, sizeof number, "%03d", id);
    const std::u16string key = std::u16string(1, kind) + Ascii(number);
    // A key that is present but empty wins over `current`, so the file can blank a text.
    return ReadIfPresent(kDialogSection, key, kLineWidth).value_or(std::u16string(current));
}

std::u16string CStatusTexts::DialogCaption(int dialogId, std::u16string_view current) const
{
    return Localized(u'T', dialogId, current);
}

std::u16string CStatusTexts::ControlText(int controlId, std::u16string_view current) const
{
    return Localized(u'I', controlId, current);
}

BOOL CStatusTexts::Localize(HWND window, char16_t kind, int id) const
{
    const int length = GetWindowTextLengthW(window);
    // A length of 0 can mean an empty text or a failed call, so IsWindow settles whether the
    // window exists.
    if (length < 0 || !IsWindow(window)) return FALSE;
    // One more element than the length, for the NUL; zeros keep the text terminated if nothing is
    // copied.
    std::vector<WCHAR> current(static_cast<size_t>(length) + 1, 0);
    GetWindowTextW(window, current.data(), length + 1);
    const std::u16string text = Localized(kind, id, current.data());
    return SetWindowTextW(window, text.c_str());
}

BOOL CStatusTexts::LocalizeDialog(HWND dialog, int dialogId) const
{
    return Localize(dialog, u'T', dialogId);
}

BOOL CStatusTexts::LocalizeControl(HWND control, int controlId) const
{
    return Localize(control, u'I', controlId);
}
