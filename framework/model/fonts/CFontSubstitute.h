#pragma once
// CFontSubstitute: the TrueType font substitution table of a printer: which device font of the
// printer replaces a TrueType font of a document, or that none does.
//
// Who keeps the table depends on the core driver. Under the PostScript core the core keeps it
// and the object reads and changes it through the core (CFontSubstitutePS); under the Unidrv
// core the object keeps it itself, in the printer's data, with the device fonts of the device
// description (CFontSubstituteUni). Create picks the kind by the option "PluginType".
//
// The no-substitution text is the display name of the feature "DontSubstiture" (empty when the
// model has none). It stands first in every device font list and stands for "no substitution"
// wherever a device font name is expected.
//
// The Unidrv table is stored under "PrinterDriverData" (no sub key), in a layout other
// components of the package read and write directly:
//   "FontSubTable"      REG_BINARY: per entry the TrueType face name as UTF-16LE and a 16-bit
//                       zero, then the device font's "*QDZName:" value the same way (only the
//                       zero when the entry's display name names no device font of the
//                       description); after the last entry one more 16-bit zero. No header, no
//                       count, no alignment.
//   "FontSubTableSize"  REG_DWORD: the byte length of "FontSubTable".
// In memory the table holds display names. The stored table is outside input: it is parsed by
// ParseFontSubTable, which never reads past its bytes and keeps the entries before a fault.
//
// Objects are short-lived: created for one task on the caller's thread, then deleted; nothing
// is locked, shown or logged. A change made with SetSubstitute or SetTable is lost unless Save
// follows; two processes saving the same printer's table at once: the last one wins.

#include "platform/types.h"

#include <map>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace Zqpf {

class IDataMgr;

// TrueType face name -> device font display name, ascending by UTF-16 code units.
using FontSubstitutionTable = std::map<std::u16string, std::u16string>;
// One stored entry: TrueType face name, device font's internal ("*QDZName:") name.
using StoredFontEntry = std::pair<std::u16string, std::u16string>;

// The bytes of "FontSubTable" for the entries in their order.
std::vector<BYTE> BuildFontSubTable(const std::vector<StoredFontEntry>& entries);
// Reads stored entries from the start of `bytes` until an empty TrueType name or the end; an
// entry cut off by the end (or a trailing odd byte) is dropped. Nothing outside `bytes` is read.
std::vector<StoredFontEntry> ParseFontSubTable(std::span<const BYTE> bytes);

class CFontSubstitute
{
public:
    // "PluginType" "PScript": a CFontSubstitutePS; any other value or none: a
    // CFontSubstituteUni. The new object has enumerated the fonts (EnumerateFonts). Null when it
    // cannot be made. `dataMgr` and `printer` are borrowed for the object's life.
    static std::unique_ptr<CFontSubstitute> Create(IDataMgr* dataMgr, HANDLE printer);

    // Releases the desktop window's device context.
    virtual ~CFontSubstitute();
    CFontSubstitute(const CFontSubstitute&) = delete;
    CFontSubstitute& operator=(const CFontSubstitute&) = delete;

    // The device fonts offered for substitution, the no-substitution text first; `list` is
    // replaced. Here: S_OK with the list unchanged.
    virtual HRESULT GetDeviceFontList(std::vector<std::u16string>& list);
    // Appends the TrueType fonts of the screen (sorted, without duplicates); E_FAIL when there
    // are none.
    virtual HRESULT GetTrueTypeFontList(std::vector<std::u16string>& list);
    // The substitute of a TrueType font. Here: S_OK, nothing done.
    virtual HRESULT GetSubstitute(const std::u16string& trueTypeFont, std::u16string& deviceFont);
    // Sets (or, with the no-substitution text, removes) the substitute. Here: S_OK, nothing done.
    virtual HRESULT SetSubstitute(const std::u16string& trueTypeFont, const std::u16string& deviceFont);
    // Stores the table; true when it was stored. Here: nothing stored, false.
    virtual bool Save();
    virtual void Load();
    virtual void ResetToDefaults();
    virtual void GetTable(FontSubstitutionTable& table);
    virtual void SetTable(FontSubstitutionTable table);
    virtual void AddTrueTypeFontName(const std::u16string& name);
    // Here: sorts the TrueType list and removes duplicates.
    virtual void EnumerateFonts();

    // The display name of "DontSubstiture"; empty when the model has none.
    std::u16string GetNoSubstitutionText() const;

protected:
    CFontSubstitute(IDataMgr* dataMgr, HANDLE printer);
    static void SortUnique(std::vector<std::u16string>& list);

    IDataMgr* m_dataMgr;
    HANDLE m_printer;
    HDC m_screen;
    std::vector<std::u16string> m_trueTypeFonts;
};

// The PostScript kind: the core keeps the table; the device fonts are those of the printer's
// information context.
class CFontSubstitutePS : public CFontSubstitute
{
public:
    CFontSubstitutePS(IDataMgr* dataMgr, HANDLE printer);
    ~CFontSubstitutePS() override;

    // The no-substitution text, then the device fonts; S_OK.
    HRESULT GetDeviceFontList(std::vector<std::u16string>& list) override;
    // Asks the core; its failure is returned as it is. A name the core gives replaces
    // `deviceFont` (none: unchanged).
    HRESULT GetSubstitute(const std::u16string& trueTypeFont, std::u16string& deviceFont) override;
    // Tells the core the device font, or no font for an empty name or the no-substitution text.
    HRESULT SetSubstitute(const std::u16string& trueTypeFont, const std::u16string& deviceFont) override;
    // Makes the core commit its table: the first document-property feature with a
    // "*PPDKeywordMap:" value is set again to its current option; true when that was set.
    bool Save() override;
    void SetTable(FontSubstitutionTable table) override;
    void EnumerateFonts() override;
    virtual void AddDeviceFontName(const std::u16string& name);

    // False when the printer's information context could not be made (its name unreadable):
    // the object then offers no device fonts.
    bool HasInformationContext() const { return m_printerIc != nullptr; }

private:
    HDC m_printerIc = nullptr;
    std::vector<std::u16string> m_deviceFonts;
};

// The Unidrv kind: the plug-in keeps the table in the printer's data.
class CFontSubstituteUni : public CFontSubstitute
{
public:
    CFontSubstituteUni(IDataMgr* dataMgr, HANDLE printer);
    ~CFontSubstituteUni() override;

    // The no-substitution text, then the "DisplayName" of every device font of the
    // description; E_FAIL when the fonts cannot be listed or a font has no display name (the
    // names before it stay).
    HRESULT GetDeviceFontList(std::vector<std::u16string>& list) override;
    // The table's entry, S_OK. Without one: the no-substitution text and 1, or an empty text and
    // 0 when the model has no such text. Callers read a non-zero result or an empty text as no
    // substitution.
    HRESULT GetSubstitute(const std::u16string& trueTypeFont, std::u16string& deviceFont) override;
    HRESULT SetSubstitute(const std::u16string& trueTypeFont, const std::u16string& deviceFont) override;
    // Writes "FontSubTable" and "FontSubTableSize"; true when both were written (a printer
    // handle without the right to change the printer's data writes neither).
    bool Save() override;
    // Adds the stored entries to the table; entries the table already holds are kept. A stored
    // internal name the description no longer knows loads with an empty device name.
    void Load() override;
    // The description's defaults for the installed TrueType fonts, saved when there is any.
    void ResetToDefaults() override;
    void GetTable(FontSubstitutionTable& table) override;
    void SetTable(FontSubstitutionTable table) override;
    void EnumerateFonts() override;

private:
    enum class EDirection
    {
        DisplayToInternal,
        InternalToDisplay,
    };
    HRESULT BuildDeviceFontNameMap(std::map<std::u16string, std::u16string>& map, EDirection direction);

    FontSubstitutionTable m_table;
};

} // namespace Zqpf
