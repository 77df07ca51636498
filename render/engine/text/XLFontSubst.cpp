/*
 * Chooses one of the printer's device fonts to stand in for a TrueType face.
 * XLFindSubstituteDeviceFont turns the font's metrics into a face and the device font records into
 * entries, then runs the table lookup alone or the table lookup backed by general scoring. Entries
 * collect points in a byte array; apart from the name alias step, a scoring step touches only
 * entries holding the maximum passed to it, so it separates those still tied for the lead. The
 * highest score wins. The alias step reads a global table that the two XLUse functions switch
 * under kXLLockFontAlias.
 */
#include "render/engine/text/XLFontSubst.h"

#include "render/engine/XLPDEV.h"
#include "render/engine/global_memory.h"
#include "render/engine/params/param_engine.h"
#include "render/engine/params/param_table.h"
#include "render/engine/printer/XLPrinterInfo.h"
#include "render/engine/probes/locks.h"
#include "render/engine/text/XLDeviceFonts.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <string_view>

namespace {

// Groups of face names that count as one design.
const WCHAR* const kGroup1[] = {u"ZQ リョービ 本明朝-L", u"平成明朝", u"ＭＳ 明朝", nullptr};
const WCHAR* const kGroup2[] = {u"ZQ リョービ P本明朝-L", u"ＭＳ Ｐ明朝", nullptr};
// Names with a leading "@" need groups of their own: names are compared from the first character
// on, so they never agree with the plain ones.
const WCHAR* const kGroup3[] = {u"@ZQ リョービ 本明朝-L", u"@平成明朝", u"@ＭＳ 明朝", nullptr};
const WCHAR* const kGroup4[] = {u"@ZQ リョービ P本明朝-L", u"@ＭＳ Ｐ明朝", nullptr};
const WCHAR* const kGroup5[] = {u"ZQ リョービ ゴシック-B", u"平成角ゴシック", u"ＭＳ ゴシック", nullptr};
const WCHAR* const kGroup6[] = {u"ZQ リョービ Pゴシック-B", u"ＭＳ Ｐゴシック", nullptr};
const WCHAR* const kGroup7[] = {u"@ZQ リョービ ゴシック-B", u"@平成角ゴシック", u"@ＭＳ ゴシック", nullptr};
const WCHAR* const kGroup8[] = {u"@ZQ リョービ Pゴシック-B", u"@ＭＳ Ｐゴシック", nullptr};
const WCHAR* const kGroup9[] = {u"Arial", u"CS Triumvirate", u"Helv", u"Helvetica", u"Swiss", nullptr};
const WCHAR* const kGroup10[] = {u"Courier New", u"CS Courier", u"Courier", nullptr};
const WCHAR* const kGroup11[] = {u"Times New Roman", u"CS Times Roman",  u"Tms Rmn", u"Times Roman",
                                 u"TimesRoman",      u"Times",           u"TmsRmn",  u"Varitimes",
                                 u"Dutch",           u"TimesNewRomanPS", nullptr};
const WCHAR* const kGroup12[] = {u"Bookman Old Style", u"ITC Bookman", u"Bookman", nullptr};
const WCHAR* const kGroup13[] = {u"Century", u"Classic", nullptr};
const WCHAR* const kGroup14[] = {u"Century Schoolbook",     u"NewCenturySchlbk",  u"NewCenturySchoolBook",
                                 u"New Century SchoolBook", u"CenturySchoolBook", nullptr};
const WCHAR* const kGroup15[] = {
    u"Book Antiqua", u"Modern", u"Bookman Antiqua", u"Zapf Calligraphic", u"ZapfCalligraphic",
    u"Paratino",     nullptr};

// A group's number is its position in this array. The null that ends each group is what stops the
// loops over its members.
const WCHAR* const* const kFullTable[] = {kGroup1,  kGroup2,  kGroup3,  kGroup4,  kGroup5,
                                          kGroup6,  kGroup7,  kGroup8,  kGroup9,  kGroup10,
                                          kGroup11, kGroup12, kGroup13, kGroup14, kGroup15};
// Groups are renumbered here: the Arial group is 8 in the full table but 0 in this one, so a group
// number has meaning only with the table it was found in.
const WCHAR* const* const kLatinTable[] = {kGroup9, kGroup10, kGroup11};

// Whole face names for XLScoreFamily: a face of family 0x20 listed here also earns points with
// entries of family 0x10, and one in kModernList with entries of family 0x30.
const WCHAR* const kRomanList[] = {u"Century", u"Century Gothic", u"Colonna MT", u"Footlight MT Light",
                                   u"Garamond"};
const WCHAR* const kModernList[] = {u"Arial", u"Arial Black", u"Arial Narrow", u"Arial Rounded MT Bold",
                                    u"Kino MT"};

// The current table and its group count (renderer lock 3); the full one until a job starts.
const WCHAR* const* const* g_aliasTable = kFullTable;
// Changes together with g_aliasTable under one hold of the lock; a count of 15 with the
// three-group table would send the loops past its end.
int g_aliasCount = 15;

constexpr size_t kStackEntries = 80;

bool Empty(const WCHAR* s)
{
    return !s || !s[0];
}

bool Same(const WCHAR* a, const WCHAR* b)
{
    // The comparison is exact and case-sensitive, and null equals nothing, not even another null.
    return a && b && std::u16string_view(a) == std::u16string_view(b);
}

bool InList(const WCHAR* name, const WCHAR* const* list, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        if (Same(name, list[i])) return true;
    return false;
}

bool IsLatin(BYTE set)
{
    // These four values count as one character set in XLScoreCharset; any other value there has to
    // match exactly.
    return set == 0 || set == 1 || set == 2 || set == 255;
}

BYTE Maximum(WORD count, const BYTE* scores)
{
    BYTE m = 0;
    for (WORD i = 0; i < count; ++i) m = std::max(m, scores[i]);
    return m;
}

WORD FirstAt(WORD count, const BYTE* scores, BYTE maximum)
{
    // On a tie the lowest index wins, so the order of the entries decides between equal fonts.
    for (WORD i = 0; i < count; ++i)
        if (scores[i] == maximum) return i;
    return 0;
}

// The face's alias group (0-based), or the table's count when none holds it.
int FaceGroup(const WCHAR* face)
{
    const CXLLockGuard lock(kXLLockFontAlias);
    // The first group with an agreeing member wins. Since only the shorter length is compared,
    // "Arial Black" falls into the Arial group.
    for (int g = 0; g < g_aliasCount; ++g)
        for (const WCHAR* const* m = g_aliasTable[g]; *m; ++m)
            if (XLNamePrefixEqual(*m, face) == 0) return g;
    return g_aliasCount;
}

// The scores of the table's substitute; the result code, with the scores set.
int ScoreTable(const XLFontSubTable* table, const XLSubstFace* face, WORD count, const XLSubstEntry* entries,
               BYTE* scores, WORD* index)
{
    if (!face || !entries || !index || !scores) return kXLMatchBadInput;
    if (count == 0 || Empty(face->name)) return kXLMatchNotFound;
    if (!table) return kXLMatchBadInput;
    const WCHAR* substitute = XLFindFontSub(table, face->name);
    if (Empty(substitute)) return kXLMatchNotFound;
    bool any = false;
    for (WORD i = 0; i < count; ++i) {
        // A null name rejects the whole list, whereas an empty one merely fails to match, because
        // the substitute is known not to be empty here.
        if (!entries[i].name) return kXLMatchBadInput;
        if (Same(entries[i].name, substitute)) {
            scores[i] = 2;
            any = true;
        }
    }
    if (!any) return kXLMatchNotFound;
    const BYTE before = Maximum(count, scores);
    XLScoreCharset(face, count, entries, scores, before);
    // The character set is mandatory on this path. If no entry of the right name rose from 2 to
    // 18, nothing is chosen and *index stays untouched.
    if (Maximum(count, scores) == before) return kXLMatchNotFound;
    // For an upright face of weight 400, an upright entry of weight 400 goes from 18 to 115, an
    // upright 700 to 82 and an italic 400 to 58.
    XLScoreStyle(face, count, entries, scores, Maximum(count, scores));
    *index = FirstAt(count, scores, Maximum(count, scores));
    return kXLMatchFound;
}

// Scores in a buffer on the stack for the usual number of fonts, else from the heap.
class CScores
{
public:
    explicit CScores(WORD count)
    {
        if (count > kStackEntries) {
            // The trailing parentheses zero the array, as the scoring steps add to what is there.
            // A failed allocation leaves Get() returning null, which the callers must test.
            m_heap.reset(new (std::nothrow) BYTE[count]());
            m_scores = m_heap.get();
        }
    }
    BYTE* Get() { return m_scores; }

private:
    BYTE m_stack[kStackEntries] = {};
    std::unique_ptr<BYTE[]> m_heap;
    // Points into the object itself until the constructor body replaces it, so a holder has to
    // stay where it was built.
    BYTE* m_scores = m_stack;
};

} // namespace

int XLNamePrefixEqual(const WCHAR* a, const WCHAR* b)
{
    if (!a || !b) return 1;
    // Stops at the end of the shorter name, so "Courier" agrees with "Courier New", and an empty
    // name agrees with every non-null one.
    for (; *a && *b; ++a, ++b)
        if (*a != *b) return 1;
    return 0;
}

bool XLNameInAliasGroup(const WCHAR* name, int group)
{
    if (!name) return false;
    for (int member = 0;; ++member) {
        WCHAR* m = nullptr;
        // Stops at the group's end, and at once for a group number equal to the table's count,
        // which is how FaceGroup reports that it found none.
        if (XLAliasList(2, group, member, &m) == 0 || !m) return false;
        const bool equal = XLNamePrefixEqual(m, name) == 0;
        // Each member arrives as a heap copy owned by this loop, so it is released before either
        // way out.
        XLFreeBuffer(m);
        if (equal) return true;
    }
}

int XLAliasList(int query, int group, int member, WCHAR** name)
{
    const CXLLockGuard lock(kXLLockFontAlias);
    if (query == 1) return g_aliasCount;
    if (query != 2 || !name) return 0;
    *name = nullptr;
    if (group < 0 || group >= g_aliasCount) return 0;
    const WCHAR* const* members = g_aliasTable[group];
    // Walks up to the wanted member so that a number beyond the terminating null is never used to
    // read the array.
    for (int i = 0; i < member; ++i)
        if (!members[i]) return 1;
    const WCHAR* text = members[member];
    if (!text) return 1;
    // Only the n characters are copied; the terminator is the extra element of the zeroed buffer.
    const size_t n = std::u16string_view(text).size();
    auto* copy = static_cast<WCHAR*>(XLAllocZero((n + 1) * sizeof(WCHAR)));
    if (copy) std::memcpy(copy, text, n * sizeof(WCHAR));
    *name = copy;
    return 1;
}

void XLUseLatinAliasTable()
{
    const CXLLockGuard lock(kXLLockFontAlias);
    g_aliasTable = kLatinTable;
    g_aliasCount = 3;
}

void XLUseFullAliasTable()
{
    const CXLLockGuard lock(kXLLockFontAlias);
    g_aliasTable = kFullTable;
    g_aliasCount = 15;
}

void XLScoreCharset(const XLSubstFace* face, WORD count, const XLSubstEntry* entries, BYTE* scores,
                    BYTE maximum)
{
    for (WORD i = 0; i < count; ++i) {
        // Entries below the maximum are already out of the running and must not catch up through
        // this step.
        if (scores[i] != maximum) continue;
        const bool entryLatin = IsLatin(entries[i].charSet), faceLatin = IsLatin(face->charSet);
        if ((entryLatin && faceLatin) || (!entryLatin && !faceLatin && entries[i].charSet == face->charSet))
            scores[i] = static_cast<BYTE>(scores[i] + 16);
    }
}

void XLScoreNameAliases(const XLSubstFace* face, WORD count, const XLSubstEntry* entries, BYTE* scores)
{
    // Takes and releases the lock itself; XLNameInAliasGroup then takes it again for every member
    // it fetches.
    const int group = FaceGroup(face->name);
    const bool faceVertical = face->name && face->name[0] == u'@';
    for (WORD i = 0; i < count; ++i) {
        const WCHAR* name = entries[i].name;
        if (Empty(name) || Empty(face->name) || (name[0] == u'@') != faceVertical) continue;
        BYTE add;
        // Group membership is tested before equality, so a Helvetica entry gets 2 for a Helvetica
        // face, just as Helv does. The 4 goes to an identical name that belongs to no group.
        if (XLNameInAliasGroup(name, group))
            add = 2;
        else if (!Same(name, face->name))
            add = 1;
        else
            add = 4;
        scores[i] = static_cast<BYTE>(scores[i] + add);
    }
}

void XLScoreFamily(const XLSubstFace* face, WORD count, const XLSubstEntry* entries, BYTE* scores,
                   BYTE maximum)
{
    const BYTE b = face->pitchAndFamily;
    for (WORD i = 0; i < count; ++i) {
        if (scores[i] != maximum) continue;
        const BYTE a = entries[i].pitchAndFamily;
        int add = 0;
        // The two sides encode pitch differently: bit 0 set means variable in an entry, while in a
        // face the low two bits are 2 for variable and 1 for fixed. A face with neither value gets
        // no pitch points.
        if (((a & 1) && (b & 3) == 2) || (!(a & 1) && (b & 3) == 1)) add += 16;
        if ((a & 0xF0) == (b & 0xF0)) add += 8;
        // For Garamond with 0x22, an entry of 0x21 gets 16 + 8 = 24, one of 0x11 gets 16 + 4 = 20
        // and one of 0x31 only 16.
        if ((b & 0xF0) == 0x20) {
            if ((a & 0xF0) == 0x10 && InList(face->name, kRomanList, std::size(kRomanList)))
                add += 4;
            else if ((a & 0xF0) == 0x30 && InList(face->name, kModernList, std::size(kModernList)))
                add += 4;
        }
        scores[i] = static_cast<BYTE>(scores[i] + add);
    }
}

void XLScoreStyle(const XLSubstFace* face, WORD count, const XLSubstEntry* entries, BYTE* scores,
                  BYTE maximum)
{
    const bool faceItalic = face->simulatedItalic || (face->selection & FM_SEL_ITALIC);
    for (WORD i = 0; i < count; ++i) {
        if (scores[i] != maximum) continue;
        const bool entryItalic = entries[i].italic != 0;
        // The base of 10 absorbs the weight penalty for weights up to 1000 apart, so a leading
        // entry does not drop below its earlier score.
        int add = 10;
        if (faceItalic && !entryItalic)
            add += 45;
        else if (faceItalic == entryItalic)
            add += 57;
        // A lighter or equal entry is preferred to a heavier one: for a face of 500, an entry of
        // 400 gains 30 - 1, one of 600 loses 1.
        if (entries[i].weight <= face->weight) add += 30;
        add -= std::abs(static_cast<int>(entries[i].weight) - static_cast<int>(face->weight)) / 100;
        // Without the clamp, a large weight difference would make the sum negative and wrap round
        // to a high byte.
        scores[i] = static_cast<BYTE>(std::clamp(scores[i] + add, 0, 255));
    }
}

int XLMatchByTable(const XLFontSubTable* table, const XLSubstFace* face, WORD count,
                   const XLSubstEntry* entries, WORD* index)
{
    CScores scores(count);
    if (!scores.Get()) return kXLMatchNoMemory;
    return ScoreTable(table, face, count, entries, scores.Get(), index);
}

int XLMatchByFamily(const XLFontSubTable* table, const XLSubstFace* face, WORD count,
                    const XLSubstEntry* entries, WORD* index)
{
    const int byTable = XLMatchByTable(table, face, count, entries, index);
    // Every other result, even a missing table, falls through to the scoring; the arguments are
    // therefore checked again before face is read.
    if (byTable == kXLMatchFound) return byTable;
    if (!face || !entries || !index || count == 0) return kXLMatchBadInput;
    CScores holder(count);
    BYTE* scores = holder.Get();
    if (!scores) return kXLMatchNoMemory;
    // Demands equality, unlike XLScoreCharset, so sets 0 and 1 do not match here.
    for (WORD i = 0; i < count; ++i)
        if (entries[i].charSet == face->charSet) scores[i] = 16;
    BYTE maximum = Maximum(count, scores);
    bool familyStep = true;
    if (!Empty(face->name)) {
        XLScoreNameAliases(face, count, entries, scores);
        const BYTE raised = Maximum(count, scores);
        // A rise of 1 means the leaders merely have some other name. A rise of 2 or 4, say from 16
        // to 18, means an alias or identical name leads, and pitch and family are then left out.
        if (raised > maximum + 1) familyStep = false;
        maximum = raised;
    }
    if (familyStep) XLScoreFamily(face, count, entries, scores, maximum);
    XLScoreStyle(face, count, entries, scores, Maximum(count, scores));
    *index = FirstAt(count, scores, Maximum(count, scores));
    return kXLMatchFound;
}

int XLFindSubstituteDeviceFont(XLPDEV* pdev, FONTOBJ* font, WORD* index)
{
    if (!index) return -1;
    *index = 0xFFFF;
    if (!pdev || !font || !(font->flFontType & FO_TYPE_TRUETYPE) || !pdev->deviceFonts ||
        pdev->deviceFonts->allCount == 0)
        return 0;
    if (XLGetParam(pdev, 17, kXLTypeShort) != 3) return 0;
    const UINT64 mode = XLGetParam(pdev, 292, kXLTypeByte);
    if (mode != 0 && mode != 2) return 0;
    IFIMETRICS* ifi = FONTOBJ_pifi(font);
    if (!ifi) return -1;
    XLSubstFace face{};
    // The name is a byte offset into the metrics block. An offset outside the block leaves the
    // name null, and a valid one is borrowed, so the metrics must outlive the matching.
    if (ifi->dpwszFaceName > 0 && static_cast<ULONGLONG>(ifi->dpwszFaceName) < ifi->cjThis)
        face.name = reinterpret_cast<const WCHAR*>(reinterpret_cast<const BYTE*>(ifi) + ifi->dpwszFaceName);
    face.charSet = ifi->jWinCharSet;
    face.pitchAndFamily = ifi->jWinPitchAndFamily;
    face.weight = ifi->usWinWeight;
    face.selection = ifi->fsSelection;
    face.simulatedItalic = (font->flFontType & FO_SIM_ITALIC) != 0;
    const XLDeviceFontTables* t = pdev->deviceFonts;
    std::unique_ptr<XLSubstEntry[]> entries(new (std::nothrow) XLSubstEntry[t->allCount]);
    if (!entries) return -1;
    for (WORD i = 0; i < t->allCount; ++i) {
        const XLDeviceFontRecord* r = t->records[i];
        // A font whose record is damaged is never chosen: it has an empty name.
        entries[i] = r ? XLSubstEntry{r->name, r->pitchAndFamily, r->charSet, r->weight, r->italic}
                       : XLSubstEntry{u"", 0, 0, 0, 0};
    }
    // The matchers write the index only on success, so a local keeps *index at 0xFFFF otherwise.
    WORD found = 0xFFFF;
    const int code = mode == 2
                         ? XLMatchByTable(pdev->fontSubTable, &face, t->allCount, entries.get(), &found)
                         : XLMatchByFamily(pdev->fontSubTable, &face, t->allCount, entries.get(), &found);
    if (code == kXLMatchFound) {
        *index = found;
        return 0;
    }
    // In mode 2 a face without a substitute is a normal outcome and leaves 0xFFFF; any other code
    // fails the run.
    return mode == 2 && code == kXLMatchNotFound ? 0 : -1;
}
