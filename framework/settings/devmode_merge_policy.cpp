/*
 * Turns one section of a configuration file into a table of six policy fields and translates
 * DEVMODE values and field masks through it. Loading starts from the initial values in
 * kFieldKinds, splits the section into lines and applies them field by field: policy keys first,
 * then the optional built-in list, then the item lines. The entry numbers index both kFieldKinds
 * and the table's entries, so the two must keep the same order. The queries that take a table
 * check it and their outputs before they write, and MapWindowsValue does the translation for both
 * the rewritten values and the collate bit.
 */
#include "framework/settings/devmode_merge_policy.h"

#include "framework/foundation/CZqFile.h"

#include "platform/ini.h"
#include "platform/ini_document.h"
#include "platform/memory.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <span>
#include <unordered_map>

namespace Zqpf {

namespace {

// An entry with this as its default does not pass unmatched values through: MapWindowsValue sees a
// default other than 0 and returns 65535.
constexpr WORD kUnset = 0xFFFF;

struct CNamedValue
{
    std::u16string_view name;
    INT32 value;
};

// The dmFields bits, by their names.
constexpr CNamedValue kFieldItems[] = {
    {u"ORIENTATION", 0x1},     {u"PAPERSIZE", 0x2},       {u"PAPERLENGTH", 0x4},
    {u"PAPERWIDTH", 0x8},      {u"SCALE", 0x10},          {u"COPIES", 0x100},
    {u"DEFAULTSOURCE", 0x200}, {u"PRINTQUALITY", 0x400},  {u"COLOR", 0x800},
    {u"DUPLEX", 0x1000},       {u"YRESOLUTION", 0x2000},  {u"TTOPTION", 0x4000},
    {u"COLLATE", 0x8000},      {u"FORMNAME", 0x10000},    {u"ICMMETHOD", 0x800000},
    {u"ICMINTENT", 0x1000000}, {u"MEDIATYPE", 0x2000000}, {u"DITHERTYPE", 0x4000000},
};

// In the order of the initial items, {0, 0} before {1, 1}: the first item of a Windows value
// wins, so a file that points both at one Windows value ("COLLATE_FALSE=1") reads it as 0.
constexpr CNamedValue kCollateItems[] = {{u"COLLATE_FALSE", 0}, {u"COLLATE_TRUE", 1}};

// The paper sources, in the order of the initial items.
constexpr CNamedValue kBinItems[] = {
    {u"AUTO", 7},
    {u"TRAY1", 1},
    {u"TRAY2", 3},
    {u"TRAY3", 2},
    {u"TRAY4", 257},
    {u"PRINTER", 259},
    {u"MANUAL", 4},
    {u"MANUAL_CONFIRM", 260},
    {u"LARGECAPACITY", 11},
    {u"LARGECAPACITY2", 268},
    {u"TRAY3_LARGE", 261},
    {u"TRAY4_LARGE", 262},
    {u"INTERPORSER", 264},
    {u"TRAY2-1", 265},
    {u"TRAY2-2", 266},
    {u"TRAY2-3", 267},
    {u"TRAY1_LCASSETTE", 269},
    {u"TRAY2_LCASSETTE", 270},
    {u"TRAY1_LARGE", 272},
    {u"TRAY2_LARGE", 271},
};

// The order matters when two names claim one Windows value: ReadFieldItems goes through the names
// in this order, so the later name gets it.
constexpr CNamedValue kMediaItems[] = {
    {u"PAPER_NORMAL", 513},  {u"PAPER_THICK", 514},   {u"PAPER_SUPERTHICK", 515},
    {u"PAPER_OHP", 516},     {u"PAPER_DEFINE1", 526}, {u"PAPER_DEFINE2", 527},
    {u"PAPER_DEFINE3", 528}, {u"PAPER_DEFINE4", 529}, {u"PAPER_DEFINE5", 530},
};

struct CPair
{
    INT32 driverValue;
    INT32 windowsValue;
};

// The built-in translations that "WindowsValue=1" selects, {driver value, Windows value}.
constexpr CPair kBuiltInBins[] = {
    {7, 7},     {1, 14},    {1, 8},     {1, 9},     {3, 3},     {2, 2},     {257, 257},
    {259, 259}, {4, 4},     {4, 5},     {4, 6},     {4, 11},    {4, 10},    {260, 260},
    {11, 11},   {268, 268}, {261, 261}, {262, 262}, {264, 264}, {265, 265}, {266, 266},
    {267, 267}, {269, 269}, {270, 270}, {272, 272}, {271, 271},
};
// 515 and 516 both belong to Windows value 2. MapWindowsValue takes the first match, so 2 becomes
// 515.
constexpr CPair kBuiltInMedia[] = {{513, 1},  {514, 3},  {515, 2},  {516, 2}, {526, 13},
                                   {527, 14}, {528, 15}, {529, 16}, {530, 17}};

// The policy keys a field reads.
enum EKey : unsigned
{
    kKeyMerge = 1,
    kKeyMode = 2,
    kKeyDefault = 4,
    kKeyWindowsValue = 8,
};

// How a field's item lines apply.
enum class EItems
{
    None,      // no items are read
    LastWins,  // the last line of each item name sets that item's Windows value
    Translate, // every line of each item name maps its Windows value to the name's value
};

// One row says how a field starts and which lines it reads. `keys` is a mask of EKey bits, and a
// key outside it is skipped: "bin.mode=4" changes nothing. Where `builtIn` is empty, a
// windowsValue of 1 selects no list.
struct CFieldKind
{
    std::u16string_view name;
    WORD fieldId;
    unsigned keys;
    WORD merge, defaultValue, mode, windowsValue;
    std::span<const CNamedValue> itemNames;
    bool identityItems; // the initial items map each name's value to itself (else to 0)
    EItems items;
    std::span<const CPair> builtIn;
};

// Row i describes entry i of the table: "bin" is row 3 because kPolicyBin is 3. A moved row would
// make the queries read another field's values.
const CFieldKind kFieldKinds[kPolicyEntryCount] = {
    {u"fields", 6, 0, kUnset, kUnset, kUnset, kUnset, kFieldItems, false, EItems::LastWins, {}},
    {u"collate",
     18,
     kKeyMerge | kKeyDefault,
     1,
     0,
     kUnset,
     kUnset,
     kCollateItems,
     true,
     EItems::LastWins,
     {}},
    {u"resolution", 14, kKeyMerge | kKeyMode | kKeyDefault, 1, 0, 0, kUnset, {}, false, EItems::None, {}},
    {u"bin", 13, kKeyMerge | kKeyDefault | kKeyWindowsValue, 1, 0, kUnset, 0, kBinItems, true,
     EItems::Translate, kBuiltInBins},
    {u"media", 24, kKeyMerge | kKeyDefault | kKeyWindowsValue, 0, 0, kUnset, 0, kMediaItems, true,
     EItems::Translate, kBuiltInMedia},
    {u"color", 15, kKeyMode, kUnset, kUnset, 0, kUnset, {}, false, EItems::None, {}},
};

// The policy keys, in the order they are read.
struct CKeyName
{
    EKey key;
    std::u16string_view name;
};
constexpr CKeyName kKeyNames[] = {{kKeyMerge, u"merge"},
                                  {kKeyMode, u"mode"},
                                  {kKeyDefault, u"default"},
                                  {kKeyWindowsValue, u"WindowsValue"}};

// Folds A to Z alone, so the result does not depend on a locale and other letters must match
// exactly.
char16_t FoldAscii(char16_t c)
{
    return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
}

bool StartsWithNoCase(std::u16string_view text, std::u16string_view prefix)
{
    // The length test keeps text[i] within bounds in the loop.
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (FoldAscii(text[i]) != FoldAscii(prefix[i])) return false;
    return true;
}

// "<a>.<b>=" as the lines of the section begin.
std::u16string Prefix(std::u16string_view a, std::u16string_view b)
{
    std::u16string prefix(a);
    prefix += u'.';
    prefix += b;
    prefix += u'=';
    return prefix;
}

// The value of the last line longer than `prefix` that begins with it; null when none does.
const std::u16string* LastValueLine(const std::vector<std::u16string>& lines, std::u16string_view prefix)
{
    // Searching from the end makes the last line win. A line no longer than the prefix has nothing
    // after its equals sign and is passed over, so of "bin.merge=0" and a later "bin.merge=" the
    // first one counts.
    for (auto line = lines.rbegin(); line != lines.rend(); ++line)
        if (line->size() > prefix.size() && StartsWithNoCase(*line, prefix)) return &*line;
    return nullptr;
}

// Hands out a pointer into the field for the caller to write through. ReadFieldPolicy uses it
// without a null test, so a key added to kKeyNames needs a case here.
WORD* PolicyValue(CMergePolicyField& field, EKey key)
{
    switch (key) {
    case kKeyMerge:
        return &field.merge;
    case kKeyMode:
        return &field.mode;
    case kKeyDefault:
        return &field.defaultValue;
    case kKeyWindowsValue:
        return &field.windowsValue;
    }
    return nullptr;
}

// The differs flag is worked out from each pair: {1, 14} gets 1 and {3, 3} gets 0. The order of
// the pairs is kept, because lookups take the first match.
std::vector<CMergePolicyItem> BuiltInItems(std::span<const CPair> pairs)
{
    std::vector<CMergePolicyItem> items;
    items.reserve(pairs.size());
    for (const CPair& pair : pairs)
        items.push_back(
            {pair.driverValue, pair.windowsValue, pair.driverValue != pair.windowsValue ? BYTE(1) : BYTE(0)});
    return items;
}

// Maps Windows value `w` to driver value `d`: the first item with that Windows value is
// re-pointed, else a new item is appended. `firstOf` indexes the first item of each Windows
// value, so that a section of many lines costs no more than its length.
void SetWindowsValueMapping(CMergePolicyField& field, std::unordered_map<INT32, size_t>& firstOf, INT32 d,
                            INT32 w)
{
    // For the bin field, "bin.TRAY1=15" appends {1, 15} with differs 1, a following "bin.TRAY2=15"
    // re-points that item to {3, 15}, and "bin.AUTO=7" finds {7, 7} and leaves differs at 0.
    const BYTE differs = d != w ? 1 : 0;
    const auto found = firstOf.find(w);
    if (found != firstOf.end()) {
        // The item's Windows value stays as it is, so firstOf needs no update.
        field.items[found->second].driverValue = d;
        field.items[found->second].differs = differs;
        return;
    }
    field.items.push_back({d, w, differs});
    // An index stays valid when the vector grows, which a pointer to the item would not.
    firstOf.emplace(w, field.items.size() - 1);
}

// Reads the keys that the field accepts. Only the last line of a key is parsed: when its number is
// malformed, earlier lines are not tried and the field keeps its value. The number is cut to its
// low 16 bits, so 0x10002 is stored as 2.
void ReadFieldPolicy(CMergePolicyField& field, const CFieldKind& kind,
                     const std::vector<std::u16string>& lines)
{
    for (const CKeyName& key : kKeyNames) {
        if (!(kind.keys & key.key)) continue;
        const std::u16string prefix = Prefix(kind.name, key.name);
        const std::u16string* line = LastValueLine(lines, prefix);
        DWORD value = 0;
        if (!line || !ParseCfgNumber(std::u16string_view(*line).substr(prefix.size()), value)) continue;
        *PolicyValue(field, key.key) = static_cast<WORD>(value);
        // Records that a line was accepted, even when it sets the value the field already had.
        field.changed = 1;
    }
}

void ReadFieldItems(CMergePolicyField& field, const CFieldKind& kind,
                    const std::vector<std::u16string>& lines)
{
    // These fields have one item per name, found again by its driver value. "fields.DUPLEX=2"
    // finds the item 0x1000 and sets its Windows value to 2. The differs flag stays 0 here, so
    // MapWindowsValue reaches such items in its second pass.
    if (kind.items == EItems::LastWins) {
        for (const CNamedValue& item : kind.itemNames) {
            const std::u16string prefix = Prefix(kind.name, item.name);
            const std::u16string* line = LastValueLine(lines, prefix);
            DWORD value = 0;
            if (!line || !ParseCfgNumber(std::u16string_view(*line).substr(prefix.size()), value)) continue;
            field.changed = 1;
            const auto target =
                std::find_if(field.items.begin(), field.items.end(),
                             [&](const CMergePolicyItem& i) { return i.driverValue == item.value; });
            if (target != field.items.end()) target->windowsValue = static_cast<INT32>(value);
        }
        return;
    }
    if (kind.items != EItems::Translate) return;
    std::unordered_map<INT32, size_t> firstOf;
    // emplace keeps the first index when a Windows value occurs twice. In the built-in bin list 11
    // stands in {4, 11} and then in {11, 11}, so a line for 11 re-points {4, 11}.
    for (size_t i = 0; i < field.items.size(); ++i) firstOf.emplace(field.items[i].windowsValue, i);
    // Names form the outer loop and lines the inner one. Lines of one name apply in file order,
    // but between two names the order of itemNames decides: TRAY2 takes 15 from TRAY1 even if its
    // line comes first.
    for (const CNamedValue& item : kind.itemNames) {
        const std::u16string prefix = Prefix(kind.name, item.name);
        for (const std::u16string& line : lines) {
            if (line.size() <= prefix.size() || !StartsWithNoCase(line, prefix)) continue;
            DWORD value = 0;
            if (!ParseCfgNumber(std::u16string_view(line).substr(prefix.size()), value)) continue;
            field.changed = 1;
            SetWindowsValueMapping(field, firstOf, item.value, static_cast<INT32>(value));
        }
    }
}

// Whether the file's section names include `section`, without regard to case.
bool IniHasSection(LPCWSTR path, std::u16string_view section, size_t chars)
{
    std::vector<WCHAR> names(chars);
    const DWORD got = GetPrivateProfileSectionNamesW(names.data(), static_cast<DWORD>(chars), path);
    // The names arrive one after another, each ended by a null, with an empty one closing the
    // list. The walk ends there or at the returned count.
    for (size_t at = 0; at < got && names[at];) {
        const std::u16string_view name(names.data() + at);
        // Equal lengths turn the prefix test into a test for equality, so "DME,10" does not pass
        // for "DME,1".
        if (name.size() == section.size() && StartsWithNoCase(name, section)) return true;
        at += name.size() + 1;
    }
    return false;
}

} // namespace

bool ParseCfgNumber(std::u16string_view text, DWORD& value)
{
    unsigned base = 10;
    // A leading zero alone does not change the base: "010" is 10, "0x10" is 16.
    if (text.size() >= 2 && text[0] == u'0' && (text[1] == u'x' || text[1] == u'X')) {
        base = 16;
        text.remove_prefix(2);
    }
    // Tested after the marker is removed, so it refuses "0x" alone as well as empty text.
    if (text.empty()) return false;
    UINT64 result = 0;
    for (char16_t c : text) {
        unsigned digit = 0;
        if (c >= u'0' && c <= u'9')
            digit = c - u'0';
        else if (base == 16 && c >= u'a' && c <= u'f')
            digit = c - u'a' + 10;
        else if (base == 16 && c >= u'A' && c <= u'F')
            digit = c - u'A' + 10;
        else
            return false;
        result = result * base + digit;
        // Testing after every digit keeps the result within 32 bits before the next
        // multiplication, so the 64-bit arithmetic cannot overflow however long the text is.
        if (result > 0xFFFFFFFFull) return false;
    }
    value = static_cast<DWORD>(result);
    return true;
}

CDevmodeMergePolicy BuildDefaultPolicy()
{
    CDevmodeMergePolicy table;
    table.entryCount = kPolicyEntryCount;
    table.entries.reserve(kPolicyEntryCount);
    for (const CFieldKind& kind : kFieldKinds) {
        CMergePolicyField field;
        field.fieldId = kind.fieldId;
        field.merge = kind.merge;
        field.defaultValue = kind.defaultValue;
        field.mode = kind.mode;
        field.windowsValue = kind.windowsValue;
        // Bin, media and collate items start as identities, such as {1, 1}. The dmFields items
        // start at Windows value 0, which ComputeFieldsMask takes as "leave this bit alone".
        for (const CNamedValue& item : kind.itemNames)
            field.items.push_back({item.value, kind.identityItems ? item.value : 0, 0});
        table.entries.push_back(std::move(field));
    }
    return table;
}

void ApplyMergePolicySection(CDevmodeMergePolicy& table, const std::vector<std::u16string>& lines)
{
    for (size_t i = 0; i < kPolicyEntryCount && i < table.entries.size(); ++i) {
        CMergePolicyField& field = table.entries[i];
        const CFieldKind& kind = kFieldKinds[i];
        ReadFieldPolicy(field, kind, lines);
        // Runs between the two readers on purpose. The policy keys must be known first, wherever
        // the WindowsValue line stands, and the item lines must then edit the new list: with
        // "bin.TRAY3=14" the built-in {1, 14} becomes {2, 14}. Replacing the list later would lose
        // those edits.
        if (field.windowsValue == 1 && !kind.builtIn.empty()) field.items = BuiltInItems(kind.builtIn);
        ReadFieldItems(field, kind, lines);
    }
    // "formdb" has no entry in the table, so its one key is read apart from the fields. Only the
    // low byte is kept: 0x101 gives 1.
    const std::u16string prefix = Prefix(u"formdb", u"mode");
    const std::u16string* line = LastValueLine(lines, prefix);
    DWORD value = 0;
    if (line && ParseCfgNumber(std::u16string_view(*line).substr(prefix.size()), value))
        table.formdbMode = static_cast<BYTE>(value & 0xFF);
}

CDevmodeMergePolicy* LoadDevmodeMergePolicy(LPCWSTR path)
{
    if (!path || !*path) return nullptr;
    WIN32_FIND_DATAW data{};
    if (!FindFileData(path, &data) || (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) return nullptr;
    try {
        // The smart pointer frees the table if a later allocation throws; release() hands it to
        // the caller on the normal ways out.
        auto table = std::make_unique<CDevmodeMergePolicy>(BuildDefaultPolicy());
        // The section cannot hold more characters than the file has bytes; a file beyond the
        // profile functions' limit reads as empty anyway.
        const UINT64 size = (UINT64(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
        // The extra character leaves room for a terminator and keeps the buffers from being empty
        // for a file of 0 bytes.
        const size_t chars = static_cast<size_t>(std::min<UINT64>(size, kPlvMaxIniFileBytes)) + 1;
        // The section is looked up by name because GetPrivateProfileSectionW returns 0 for a
        // missing section and for an empty one. A missing section leaves sectionPresent at 0, an
        // empty one sets it to 1, and both return the initial values.
        if (!IniHasSection(path, kMergePolicySection, chars)) return table.release();
        table->sectionPresent = 1;
        std::vector<WCHAR> section(chars);
        const DWORD got =
            GetPrivateProfileSectionW(kMergePolicySection, section.data(), static_cast<DWORD>(chars), path);
        if (got == 0) return table.release();
        std::vector<std::u16string> lines;
        for (size_t at = 0; at < got && section[at];) {
            lines.emplace_back(section.data() + at);
            at += lines.back().size() + 1;
        }
        ApplyMergePolicySection(*table, lines);
        return table.release();
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

void FreeDevmodeMergePolicy(CDevmodeMergePolicy*& table)
{
    delete table;
    table = nullptr;
}

INT32 MapWindowsValue(const CMergePolicyField& entry, INT32 windowsValue)
{
    // A real translation is preferred to an item that maps a value to itself, wherever the two
    // stand in the list.
    for (const CMergePolicyItem& item : entry.items)
        if (item.differs == 1 && item.windowsValue == windowsValue) return item.driverValue;
    for (const CMergePolicyItem& item : entry.items)
        if (item.windowsValue == windowsValue) return item.driverValue;
    // A default of 0 means that there is none. With "bin.default=7" the unlisted Windows value 99
    // becomes 7; with the initial 0 it stays 99.
    return entry.defaultValue != 0 ? static_cast<INT32>(entry.defaultValue) : windowsValue;
}

INT GetMergeFlag(const CDevmodeMergePolicy* table, INT entry, WORD* merge)
{
    if (!table || !merge) return kPolicyNoTable;
    // Entries 0 and 5, "fields" and "color", are refused because their rows in kFieldKinds read no
    // merge key.
    if (entry < kPolicyCollate || entry > kPolicyMedia) return kPolicyBadEntry;
    if (table->entries.size() < kPolicyEntryCount) return kPolicyNoTable;
    *merge = table->entries[static_cast<size_t>(entry)].merge;
    return kPolicyOk;
}

// dmFields is neither consulted nor changed: the three members are translated whether or not their
// bits are set. The mask is the business of ComputeFieldsMask.
INT MapDevmodeValues(const CDevmodeMergePolicy* table, DEVMODEW* devmode)
{
    if (!table || !devmode || table->entries.size() < kPolicyEntryCount) return kPolicyNoTable;
    devmode->dmCollate =
        static_cast<SHORT>(MapWindowsValue(table->entries[kPolicyCollate], devmode->dmCollate));
    devmode->dmDefaultSource =
        static_cast<SHORT>(MapWindowsValue(table->entries[kPolicyBin], devmode->dmDefaultSource));
    devmode->dmMediaType = static_cast<DWORD>(
        MapWindowsValue(table->entries[kPolicyMedia], static_cast<INT32>(devmode->dmMediaType)));
    return kPolicyOk;
}

INT ComputeFieldsMask(const CDevmodeMergePolicy* table, DWORD fields, INT32 collate, DWORD* out)
{
    if (!table || !out || table->entries.size() < kPolicyEntryCount) return kPolicyNoTable;
    // This pass comes first, so the merges below override it for the bits they own.
    // "fields.COLLATE=1" clears DM_COLLATE, and the initial collate merge of 1 sets it again.
    for (const CMergePolicyItem& item : table->entries[kPolicyFields].items) {
        const DWORD bit = static_cast<DWORD>(item.driverValue);
        if (item.windowsValue == 1)
            fields &= ~bit;
        else if (item.windowsValue == 2)
            fields |= bit;
    }
    const CMergePolicyField& collateEntry = table->entries[kPolicyCollate];
    switch (collateEntry.merge) {
    case 1:
        fields |= DM_COLLATE;
        break;
    case 0:
        fields &= ~DM_COLLATE;
        break;
    case 2:
        // `collate` must be the Windows value, not one that MapDevmodeValues has already
        // rewritten. With COLLATE_FALSE=1 and COLLATE_TRUE=0, Windows 1 maps to 0, and mapping
        // that 0 once more would give 1.
        if (MapWindowsValue(collateEntry, collate) == 0)
            fields |= DM_COLLATE;
        else
            fields &= ~DM_COLLATE;
        break;
    default:
        break;
    }
    // Unlike the collate switch, there is no value here that leaves the bits alone: a merge of 0,
    // 2 or 3 clears them.
    const auto byMerge = [&](INT entry, DWORD bits) {
        if (table->entries[static_cast<size_t>(entry)].merge == 1)
            fields |= bits;
        else
            fields &= ~bits;
    };
    byMerge(kPolicyResolution, DM_PRINTQUALITY | DM_YRESOLUTION);
    byMerge(kPolicyBin, DM_DEFAULTSOURCE);
    byMerge(kPolicyMedia, DM_MEDIATYPE);
    *out = fields;
    return kPolicyOk;
}

INT GetChangedBinItems(const CDevmodeMergePolicy* table, DWORD* count, CBinTranslation** pairs)
{
    if (!table || !count || !pairs || table->entries.size() < kPolicyEntryCount) return kPolicyNoTable;
    const std::vector<CMergePolicyItem>& items = table->entries[kPolicyBin].items;
    const size_t changed = static_cast<size_t>(
        std::count_if(items.begin(), items.end(), [](const CMergePolicyItem& i) { return i.differs == 1; }));
    // With nothing to hand out no memory is allocated, so the caller gets null and has nothing to
    // free.
    if (changed == 0) {
        *count = 0;
        *pairs = nullptr;
        return kPolicyOk;
    }
    auto* out = static_cast<CBinTranslation*>(GlobalAlloc(GPTR, changed * sizeof(CBinTranslation)));
    if (!out) return kPolicyNoMemory;
    size_t at = 0;
    // The same test counted the items above, so `at` ends at `changed` and the writes stay inside
    // the array. The pairs keep the order of the item list.
    for (const CMergePolicyItem& item : items)
        if (item.differs == 1) out[at++] = {item.driverValue, item.windowsValue};
    *count = static_cast<DWORD>(changed);
    *pairs = out;
    return kPolicyOk;
}

} // namespace Zqpf
