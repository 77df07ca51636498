#pragma once
// The texts of the printer states, from the message data file "RX7300LV_RES_NET.DAT", so that
// they can be translated without building the program again: for each state key of the status
// table (FW_MSG) a title, a line that names the code ("c2", a format with one "%s") and up to
// nine explanation lines ("i1" ... "i9"); the window's own texts (DLG_MSG) and the address of
// the supplies page (WEBSITE "current").
//
// The file is text in code page 936, whatever the machine's ANSI code page: its texts pass the
// profile functions as bytes (which they keep where the ANSI code page is 936 or 1252) and are
// read as code page 936 here. A missing file or key gives an empty text. Every text is read with
// a bounded width and every format is filled here, never by a printf-style function.

#include "platform/types.h"

#include <optional>
#include <string>
#include <string_view>

class CStatusTexts
{
public:
    // Width of each line read from the file.
    static constexpr DWORD kLineWidth = 255;
    // The room of the window's second status text.
    static constexpr size_t kSecondTextRoom = 512;
    static constexpr DWORD kWebsiteWidth = 259;
    // The supplies page when the file names none.
    static constexpr char16_t kDefaultSuppliesPage[] = u"https://supplies.example.com/rx7300lv/";

    explicit CStatusTexts(std::u16string messageFile);

    // The code of a row as the texts show it ("%04d").
    static std::u16string CodeText(INT32 code);

    // The first status text of a row of the status table: its title, CR LF, and its "c2" line with
    // the code text in place of its "%s". Empty for a row past the table.
    std::u16string FirstText(size_t row) const;
    // The second status text: the explanation lines "i1", "i2" ... up to the first empty one, each
    // followed by CR LF (the second and third line of V_CONSUM_N_END begin with four blanks). A
    // line that would take the text beyond kSecondTextRoom characters is left out, with the lines
    // after it.
    std::u16string SecondText(size_t row) const;

    // WEBSITE "current", or kDefaultSuppliesPage when the file has none.
    std::u16string SuppliesPage() const;
    // Whether the file names a supplies page (WEBSITE "current" is not empty).
    bool NamesSuppliesPage() const;

    // DLG_MSG "T" + the dialog's number in three digits, and "I" + a control's number: the
    // caption or text to show, or `current` when the file has none.
    std::u16string DialogCaption(int dialogId, std::u16string_view current) const;
    std::u16string ControlText(int controlId, std::u16string_view current) const;
    // The same, applied to the window's text; FALSE when the window's text cannot be read or set.
    BOOL LocalizeDialog(HWND dialog, int dialogId) const;
    BOOL LocalizeControl(HWND control, int controlId) const;

private:
    // The key's text read as code page 936: empty when the key is missing, or nothing then.
    std::u16string Read(const char16_t* section, std::u16string_view key, DWORD width) const;
    std::optional<std::u16string> ReadIfPresent(const char16_t* section, std::u16string_view key,
                                                DWORD width) const;
    std::u16string Localized(char16_t kind, int id, std::u16string_view current) const;
    BOOL Localize(HWND window, char16_t kind, int id) const;

    std::u16string m_messageFile;
};

// A code line of the message file filled in: its first "%s" (a '%' not doubled, followed by 's')
// becomes `codeText`; everything else, other directives and "%%" included, stays as written.
std::u16string FillCodeLine(std::u16string_view format, std::u16string_view codeText);

// Bytes of code page 936 as text; a double-byte character cut off at the end is left out.
std::u16string DecodeCp936(std::string_view bytes);
