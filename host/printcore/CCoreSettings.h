#pragma once
// CCoreSettings: what both core helper stand-ins share: the IPrintCoreHelper operations over an
// option table, the core's private part of a DEVMODE, the core's current settings and its font
// substitution table.
//
// The core's private part follows the public DEVMODE (dmSize bytes from its start) and comes
// before the plug-in's part. It holds, little-endian, a signature, a version (1), the number of
// features, the table's checksum, the part's own size and one 16-bit option index per feature,
// at the offsets of the core's layout (CCorePartLayout): the size word sits at offset 8 under
// Unidrv and at offset 114 under PostScript, where the plug-ins look for it. The part is
// outside input: it is read field by field, and a DEVMODE whose sizes do not fit its buffer,
// whose part is too short, carries another signature, version, feature count, checksum or size,
// or an option index out of range, is refused as a whole (E_INVALIDARG); nothing is read from
// it or written to it. WriteDefaultPart lays out a fresh part.
//
// The current settings (the DEVMODE named by a null DEVMODE with size 0) are the DEVMODE that
// the host binds with BindCurrentDevmode, else one the object keeps itself, made with the
// defaults at construction.
//
// SetOptions checks every pair first (a known feature and one of its options) and changes
// nothing when one fails. Then the options are set in pair order, a later pair for the same
// feature winning. With the resolve flag the constraints are resolved (CCoreOptionTable): the
// features of the pairs are the most important, the last pair first, the others follow in
// table order; the result is SETOPTIONS_RESULT_CONFLICT_RESOLVED when an option had to change,
// SETOPTIONS_RESULT_CONFLICT_REMAINED when a conflict is left. Without it the options are
// written as given and the result says whether a conflict remains. The pairs written are all
// pairs given. A core may add its own conflict check (the PostScript core asks its PPD library
// too); a conflict it reports is a remaining conflict.
//
// A core may keep values of its own beside the option indexes (the PostScript core its custom
// page size): a value area of a fixed size after the indexes, laid out and checked by the core
// (CValueArea), written with its defaults by WriteDefaultPart and together with the options by
// SetOptions. And a core may follow each successful write (CWriteHook), as the cores keep the
// public DEVMODE's paper fields in step with the paper option.
//
// Font substitution: the table starts with the file's substitutions. GetFontSubstitution
// answers the device font, or an empty text when the font has none; the text stays valid until
// that font's substitution changes. SetFontSubstitution takes only a device font that the
// printer has (the file names its device fonts); a null or empty one removes the substitution.
//
// No operation throws: out of memory answers E_OUTOFMEMORY. One thread at a time.

#include "host/printcore/core_options.h"

#include "platform/com_guard.h"
#include "platform/devmode.h"
#include "platform/errors.h"
#include "platform/printcore.h"
#include "platform/types.h"

#include <functional>
#include <map>
#include <memory>
#include <new>
#include <set>
#include <span>
#include <string>
#include <vector>

namespace plvcore {

// Where the fields of a core's private part lie (byte offsets from the part's start).
struct CCorePartLayout
{
    DWORD signature;
    DWORD versionAt;  // 16-bit
    DWORD sizeAt;     // 16-bit: the part's size in bytes
    DWORD countAt;    // 16-bit: the number of features
    DWORD checksumAt; // 32-bit: CCoreOptionTable::Checksum
    DWORD indicesAt;  // 16-bit per feature
};
inline constexpr WORD kCorePartVersion = 1;
// "UNCP" and "PSCP" in the part's first four bytes.
inline constexpr CCorePartLayout kUnidrvCorePart{0x50434E55, 4, 8, 10, 12, 16};
inline constexpr CCorePartLayout kPostScriptCorePart{0x50435350, 4, 114, 6, 8, 116};

struct CFontSubstitution
{
    std::u16string trueTypeFont;
    std::u16string deviceFont;
};

// Releases a COM object when it goes out of scope.
struct CReleaseObject
{
    void operator()(IUnknown* object) const { object->Release(); }
};
template <typename T> using CReleasePtr = std::unique_ptr<T, CReleaseObject>;

class CCoreSettings
{
public:
    // True when a selection breaks a constraint that the table does not hold.
    using CConflictCheck = std::function<bool(const CSelection&)>;
    // Called after each successful SetOptions with the DEVMODE written (the given one or the
    // current settings; its public part and its size), the selection before and after and the
    // value area after the write. It may change the public part, never the core's part.
    using CWriteHook = std::function<void(DEVMODEW* devmode, DWORD size, const CSelection& before,
                                          const CSelection& after, std::span<const BYTE> values)>;
    // The core's own values: their size in bytes, their bytes in a new part, and the check of
    // the bytes read from a DEVMODE (false refuses the part, as a bad option index does).
    struct CValueArea
    {
        std::vector<BYTE> defaults;
        std::function<bool(std::span<const BYTE>)> check;
    };

    CCoreSettings(std::unique_ptr<CCoreOptionTable> table, const CCorePartLayout& layout,
                  std::vector<CFontSubstitution> substitutions, std::set<std::u16string> deviceFonts,
                  CConflictCheck conflictCheck = {}, CValueArea values = {}, CWriteHook writeHook = {});
    CCoreSettings(const CCoreSettings&) = delete;
    CCoreSettings& operator=(const CCoreSettings&) = delete;

    const CCoreOptionTable& Table() const { return *m_table; }
    // The size of the core's part: the header, the option indexes, the value area, rounded up to
    // 4 bytes.
    WORD PartSize() const { return m_partSize; }
    // Writes a part with the defaults right after the public part of `devmode`, a buffer of
    // `size` bytes whose dmSize and dmDriverExtra are set and leave room for it. E_INVALIDARG
    // (nothing written) when they do not.
    HRESULT WriteDefaultPart(DEVMODEW* devmode, DWORD size) const;
    // Makes `devmode` (not owned; it must outlive its use here) the current settings; null
    // goes back to the object's own.
    void BindCurrentDevmode(DEVMODEW* devmode, DWORD size);

    // The IPrintCoreHelper operations (platform/printcore.h). Null required pointers and unknown
    // keywords answer E_INVALIDARG.
    HRESULT GetOption(const DEVMODEW* devmode, DWORD size, LPCSTR feature, LPCSTR* option);
    HRESULT SetOptions(DEVMODEW* devmode, DWORD size, BOOL resolveConflicts,
                       const PRINT_FEATURE_OPTION* pairs, DWORD count, DWORD* written, DWORD* result);
    HRESULT EnumFeatures(LPCSTR** features, DWORD* count);
    HRESULT EnumOptions(LPCSTR feature, LPCSTR** options, DWORD* count);
    HRESULT GetFontSubstitution(LPCWSTR trueTypeFont, LPCWSTR* deviceFont);
    HRESULT SetFontSubstitution(LPCWSTR trueTypeFont, LPCWSTR deviceFont);

    // SetOptions that also replaces the value area by `values` (of the area's size; E_INVALIDARG
    // otherwise), in the same write: nothing changes when either is refused. With no pairs the
    // options stay as they are, conflicts and all.
    HRESULT SetOptionsAndValues(DEVMODEW* devmode, DWORD size, BOOL resolveConflicts,
                                const PRINT_FEATURE_OPTION* pairs, DWORD count, DWORD* written, DWORD* result,
                                std::span<const BYTE> values);

    // The selection held in `devmode` (or the current settings); false when it is refused.
    bool ReadSelection(const DEVMODEW* devmode, DWORD size, CSelection& out) const;
    // The value area held in `devmode` (or the current settings); false when it is refused.
    bool ReadValues(const DEVMODEW* devmode, DWORD size, std::vector<BYTE>& out) const;

private:
    struct CTarget
    {
        BYTE* devmode = nullptr; // the whole DEVMODE (or the current settings)
        DWORD size = 0;
        BYTE* part = nullptr; // its core part, checked
    };
    // The part inside the DEVMODE (or the current settings), checked; null when refused.
    const BYTE* FindPart(const DEVMODEW* devmode, DWORD size) const;
    bool FindTarget(const DEVMODEW* devmode, DWORD size, CTarget& target) const;
    bool Decode(const BYTE* part, CSelection& out) const;
    size_t ValuesAt() const { return m_layout.indicesAt + 2 * m_table->FeatureCount(); }
    HRESULT Write(DEVMODEW* devmode, DWORD size, BOOL resolveConflicts, const PRINT_FEATURE_OPTION* pairs,
                  DWORD count, DWORD* written, DWORD* result, const std::span<const BYTE>* values);

    std::unique_ptr<CCoreOptionTable> m_table;
    CCorePartLayout m_layout;
    WORD m_partSize = 0;
    CConflictCheck m_conflictCheck;
    CValueArea m_values;
    CWriteHook m_writeHook;
    std::vector<BYTE> m_ownCurrent;
    DEVMODEW* m_boundCurrent = nullptr;
    DWORD m_boundSize = 0;
    std::map<std::u16string, std::u16string> m_substitutions;
    std::set<std::u16string> m_deviceFonts;
};

} // namespace plvcore
