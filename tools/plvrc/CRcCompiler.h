#pragma once
// The resource compiler: resource scripts in, resources in their binary forms out.
//
// The script language is a subset of the classic resource-script syntax:
//   #include / #define / #if ...            see CRcPreprocessor
//   LANGUAGE primary, sub                   the language of the resources that follow
//   STRINGTABLE [LANGUAGE ...] BEGIN id[,] "text" ... END
//   name DIALOGEX x, y, cx, cy [, helpId]   with STYLE, EXSTYLE, CAPTION, FONT, MENU, CLASS,
//        [statements] BEGIN controls END    LANGUAGE; controls CONTROL, LTEXT, RTEXT, CTEXT,
//                                           PUSHBUTTON, DEFPUSHBUTTON, CHECKBOX, AUTOCHECKBOX,
//                                           STATE3, AUTO3STATE, PUSHBOX, RADIOBUTTON, AUTORADIOBUTTON,
//                                           GROUPBOX, EDITTEXT, COMBOBOX, LISTBOX, SCROLLBAR,
//                                           ICON
//   name BITMAP "file.bmp"                  a packed DIB
//   name ICON "file.ico"                    RT_ICON images and an RT_GROUP_ICON
//   name RCDATA "file" | BEGIN data END     numbers (16-bit, 32-bit with L), strings
//   name type "file" | BEGIN data END       a resource of any other type, by number or name
//   name VERSIONINFO fixed-info BEGIN BLOCK / VALUE ... END
// Names and types are numbers (expressions) or names (identifiers that are no macro, or
// strings), stored upper-case. Strings are UTF-8 in the script and UTF-16 in the resources.
// Only the extended dialog form is written; a DIALOG statement is an error that says so.
//
// Dialogs get the classic defaults: WS_POPUP | WS_BORDER | WS_SYSMENU unless STYLE replaces
// it, WS_CAPTION with CAPTION, DS_SETFONT with FONT. Every control gets WS_CHILD | WS_VISIBLE
// and its kind's default (LTEXT SS_LEFT | WS_GROUP, PUSHBUTTON BS_PUSHBUTTON | WS_TABSTOP,
// EDITTEXT ES_LEFT | WS_BORDER | WS_TABSTOP, COMBOBOX CBS_SIMPLE | WS_TABSTOP, LISTBOX
// LBS_NOTIFY | WS_BORDER, GROUPBOX BS_GROUPBOX, ICON SS_ICON, ...); a style list adds to it and
// `NOT x` takes x away. The classes Button, Edit, Static, ListBox, ScrollBar and ComboBox are
// written as the ordinals 0x80 ... 0x85, other classes by name; a numeric control text (an ICON
// control's icon id, for instance) is written as an ordinal.
//
// Errors carry the file and line ("ids.h:12: error: ..."). Several scripts can be compiled into
// one set of resources; string tables and icon ids are shared across them.

#include "tools/plvrc/CRcPreprocessor.h"

#include "platform/resource_image.h"

#include <array>
#include <map>
#include <string>
#include <utility>
#include <vector>

struct CRcOptions
{
    std::vector<std::string> includeDirs;
    std::vector<std::pair<std::string, std::string>> defines;  // NAME, value text
};

class CRcCompiler
{
public:
    CRcCompiler(CRcFileReader reader, CRcOptions options);

    // Compiles one script (a file, or text under a file name). False with Error() set; the
    // resources of earlier scripts are kept.
    [[nodiscard]] bool CompileFile(const std::string& path);
    [[nodiscard]] bool CompileText(std::string_view text, const std::string& path);

    // All resources compiled so far, string tables included, in a stable order.
    [[nodiscard]] bool Finish(std::vector<CResourceItem>& items);

    const std::string& Error() const { return m_error; }
    // Every file that the scripts read (includes, bitmaps, icons, data files).
    const std::vector<std::string>& FilesRead() const { return m_pre.FilesRead(); }

private:
    friend class CRcParser;
    struct StringEntry
    {
        std::u16string text;
        CRcLocation where;
    };

    bool Compile(const std::vector<CRcToken>& tokens);
    void Add(CResourceItem item, const CRcLocation& where);

    CRcPreprocessor m_pre;
    std::string m_error;
    std::vector<CResourceItem> m_items;
    std::vector<CRcLocation> m_itemWhere;
    // String tables by (language, block id): 16 slots each.
    std::map<std::pair<WORD, WORD>, std::array<std::optional<StringEntry>, 16>> m_strings;
    WORD m_nextIconId = 1;
};
