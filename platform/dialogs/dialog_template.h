#pragma once
// The reader of dialog templates: DLGTEMPLATEEX and its DLGITEMTEMPLATEEX items, as resource
// libraries hold them in RT_DIALOG resources. Platform code and tests; a pure function over
// bytes, which never reads outside the span it is given.
//
// Layout (little-endian; every item starts at a multiple of 4 bytes from the template's start):
//   WORD dlgVer (1), WORD signature (0xFFFF), DWORD helpID, DWORD exStyle, DWORD style,
//   WORD cDlgItems, short x, y, cx, cy, then the menu, the window class and the title, each a
//   name or an ordinal (0x0000: none or empty; 0xFFFF and a WORD: an ordinal; else a NUL-ended
//   UTF-16 text), then, with DS_SETFONT (DS_SHELLFONT includes it), WORD pointsize, WORD weight,
//   BYTE italic, BYTE charset and the typeface text.
//   Each item: DWORD helpID, DWORD exStyle, DWORD style, short x, y, cx, cy, DWORD id, the window
//   class and the title (names or ordinals as above), WORD extraCount and that many bytes of
//   creation data.
//
// The plain DLGTEMPLATE of 16-bit programs is refused.

#include "platform/types.h"

#include <span>
#include <string>
#include <vector>

// The most items a template may declare, and the longest name or text it may hold (in UTF-16
// units, the terminator not counted).
inline constexpr size_t kMaxDialogTemplateItems = 4096;
inline constexpr size_t kMaxDialogTemplateText = 4096;

// A name or an ordinal of a template.
struct CDialogNameOrOrdinal
{
    bool isOrdinal = false;
    WORD ordinal = 0;
    std::u16string name; // empty when the field was 0x0000
};

struct CDialogTemplateItem
{
    DWORD helpId = 0;
    DWORD exStyle = 0;
    DWORD style = 0;
    SHORT x = 0, y = 0, cx = 0, cy = 0;
    DWORD id = 0;
    CDialogNameOrOrdinal windowClass;
    CDialogNameOrOrdinal title;
    // The creation data as the system hands it to the control: a WORD with its size followed by
    // the bytes; empty when the item has none.
    std::vector<BYTE> creationData;
};

struct CDialogTemplate
{
    DWORD helpId = 0;
    DWORD exStyle = 0;
    DWORD style = 0;
    SHORT x = 0, y = 0, cx = 0, cy = 0;
    CDialogNameOrOrdinal menu;
    CDialogNameOrOrdinal windowClass;
    std::u16string title;
    bool hasFont = false;
    WORD pointSize = 0;
    WORD weight = 0;
    BYTE italic = 0;
    BYTE charset = 0;
    std::u16string typeface;
    std::vector<CDialogTemplateItem> items;
};

// Reads a template. On success fills `out` and answers true; on failure answers false, leaves
// `out` as it was and, when `error` is given, says what is wrong: a count, a text or an item that
// runs past the bytes, a text without its terminator or longer than kMaxDialogTemplateText, more
// items than kMaxDialogTemplateItems or than the bytes can hold, a wrong version or signature.
// `length` (when given) receives how many bytes the template spans.
[[nodiscard]] bool PlvParseDialogTemplate(std::span<const BYTE> bytes, CDialogTemplate& out,
                                          std::string* error = nullptr, size_t* length = nullptr);

// The bytes of a template (the inverse of the reader), for templates a program builds in memory:
// the menu, class and title as the fields say (a name, an ordinal, or none), the font when the
// style has DS_SETFONT, each item at a multiple of 4 bytes with its creation data as the
// record keeps it. The header's cDlgItems is the number of items.
std::vector<BYTE> PlvWriteDialogTemplate(const CDialogTemplate& t);

// The system class of a control ordinal (0x80 "Button" ... 0x85 "ComboBox"); empty for another.
std::u16string PlvDialogClassOfOrdinal(WORD ordinal);
