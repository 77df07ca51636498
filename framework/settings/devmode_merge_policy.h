#pragma once
// The DEVMODE merge policy of the driver's configuration file.
//
// The driver's ".cfg" file (an INI file among the driver's dependent files) may hold a section
// "DME,1" that says how a public DEVMODE handed in by an application merges with the driver's
// settings, field by field, and how the application's Windows values of paper source, media
// type and collation translate into the driver's own values. LoadDevmodeMergePolicy reads it
// into a table; every user loads its own copy, reads it only, and frees it with
// FreeDevmodeMergePolicy (or holds it in a CDevmodeMergePolicyPtr).
//
// The section's lines are "<field>.<key>=<number>", "<field>.<item>=<number>" or
// "formdb.mode=<number>"; keys, fields and items compare without regard to ASCII case, and the
// last line of a key wins (except the translation items of "bin" and "media", which apply in
// file order). Numbers are decimal digits or "0x"/"0X" and hexadecimal digits, nothing more (no
// sign, no blanks inside, at most 32 bits); a line whose number does not parse is ignored. The
// file is outside input: nothing in it is trusted beyond that grammar, and no line can make the
// table hold more than one translation item per line of the section.
//
// No lock: a table is read-only once loaded.

#include "platform/devmode.h"
#include "platform/types.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Zqpf {

// One translation item: the driver's value for a Windows value.
struct CMergePolicyItem
{
    INT32 driverValue = 0;
    INT32 windowsValue = 0;
    BYTE differs = 0; // 1 when the two values differ (set where the loader says so)
};

// One field of the policy. -1 is kept as 0xFFFF in the 16-bit values.
struct CMergePolicyField
{
    WORD fieldId = 0;
    DWORD changed = 0; // 1 once the section changed anything of the field
    WORD merge = 0xFFFF;
    WORD defaultValue = 0xFFFF;
    WORD mode = 0xFFFF;
    WORD windowsValue = 0xFFFF; // 1 selects the built-in translation list
    std::vector<CMergePolicyItem> items;
};

// The table: the six fields in the order of the entry numbers below.
struct CDevmodeMergePolicy
{
    DWORD sectionPresent = 0; // 1 when the file has a section "DME,1"
    BYTE formdbMode = 0;      // low byte of formdb.mode; 1: DEVMODE emulation of forms
    WORD entryCount = 0;      // always 6
    std::vector<CMergePolicyField> entries;
};

// The entry numbers and the field ids of the six fields.
inline constexpr INT kPolicyFields = 0;     // "fields", id 6: the dmFields bits
inline constexpr INT kPolicyCollate = 1;    // "collate", id 18
inline constexpr INT kPolicyResolution = 2; // "resolution", id 14
inline constexpr INT kPolicyBin = 3;        // "bin", id 13: the paper source
inline constexpr INT kPolicyMedia = 4;      // "media", id 24: the media type
inline constexpr INT kPolicyColor = 5;      // "color", id 15
inline constexpr WORD kPolicyEntryCount = 6;

// The section's name, "DME" and 1 joined by "%s,%d".
inline constexpr const WCHAR* kMergePolicySection = u"DME,1";

// Results of the functions below.
inline constexpr INT kPolicyOk = 1;
inline constexpr INT kPolicyNoTable = -1;
inline constexpr INT kPolicyBadEntry = -2;
inline constexpr INT kPolicyNoMemory = -3;

// A {driver value, Windows value} pair handed out by GetChangedBinItems.
struct CBinTranslation
{
    INT32 driverValue;
    INT32 windowsValue;
};
static_assert(sizeof(CBinTranslation) == 8);

// The table of the configuration file `path` (a Windows path): the six fields with their
// initial values, changed by the file's "DME,1" section when it has one (sectionPresent tells).
// Null when `path` is null or empty, no such file exists, or memory runs out. The caller frees
// the table with FreeDevmodeMergePolicy.
CDevmodeMergePolicy* LoadDevmodeMergePolicy(LPCWSTR path);
// Frees the table and sets `table` to null; safe on a null table.
void FreeDevmodeMergePolicy(CDevmodeMergePolicy*& table);

struct CDevmodeMergePolicyDelete
{
    void operator()(CDevmodeMergePolicy* table) const { FreeDevmodeMergePolicy(table); }
};
using CDevmodeMergePolicyPtr = std::unique_ptr<CDevmodeMergePolicy, CDevmodeMergePolicyDelete>;

// The pure part of the loader, for the tests and the fuzz target: a table with the initial
// values (sectionPresent 0), and the same changed by the lines of a "DME,1" section as
// GetPrivateProfileSectionW hands them out ("key=value", blanks around both removed). Both
// throw std::bad_alloc when memory runs out.
CDevmodeMergePolicy BuildDefaultPolicy();
void ApplyMergePolicySection(CDevmodeMergePolicy& table, const std::vector<std::u16string>& lines);

// A number of the file: decimal digits, or "0x"/"0X" followed by hexadecimal digits of either
// case, and nothing else; at most 0xFFFFFFFF. False (`value` untouched) otherwise.
bool ParseCfgNumber(std::u16string_view text, DWORD& value);

// The driver value of Windows value `windowsValue` through `entry`: the first item that
// differs with that Windows value, else the first item with it, else the entry's default when
// that is not 0, else the Windows value itself.
INT32 MapWindowsValue(const CMergePolicyField& entry, INT32 windowsValue);

// The merge value of entry 1 to 4 in `merge`: kPolicyOk; kPolicyBadEntry for another entry
// number, kPolicyNoTable without a table (`merge` untouched then).
INT GetMergeFlag(const CDevmodeMergePolicy* table, INT entry, WORD* merge);

// Rewrites dmCollate (through "collate"), dmDefaultSource (through "bin") and dmMediaType
// (through "media") of `devmode` in place: kPolicyOk; kPolicyNoTable without a table or
// DEVMODE, or when the table lacks its entries.
INT MapDevmodeValues(const CDevmodeMergePolicy* table, DEVMODEW* devmode);

// The field mask `fields` recomputed by the policy ("fields" items, then DM_COLLATE by the
// collate merge with the collate value `collate`, then the resolution, paper-source and media
// bits by their merges) into `out`: kPolicyOk; kPolicyNoTable without a table or output.
INT ComputeFieldsMask(const CDevmodeMergePolicy* table, DWORD fields, INT32 collate, DWORD* out);

// The "bin" translations whose values differ, as an array from GlobalAlloc that the caller
// frees with GlobalFree (null and a count of 0 when there are none): kPolicyOk;
// kPolicyNoMemory when the array cannot be had, kPolicyNoTable for missing arguments (the
// outputs untouched then).
INT GetChangedBinItems(const CDevmodeMergePolicy* table, DWORD* count, CBinTranslation** pairs);

} // namespace Zqpf
