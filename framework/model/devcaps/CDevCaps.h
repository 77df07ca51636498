#pragma once
// CDevCaps: the base of the capability classes, each of which answers some DeviceCapabilities
// indexes (platform/devcaps.h) from the settings model and from the capability cache.
//
// A query is asked in two passes: pass 0 (unbound) from stored answers only, so that the caller
// need not bind the settings model; pass 1 (bound) from the model, which the caller has bound to
// the printer and the DEVMODE. Answer is the template of one pass:
//   1. TryLongTerm: the long-term copies (user copy when the user has the printer's per-user key
//      and it is current, else the printer copy) in pass 0; in pass 1 the classes that keep
//      long-term copies compute and store the user copy there.
//   2. Pass 0 with a cache: a short-term entry that is recent answers, else the pass fails.
//   3. Otherwise Compute from the model; a computed answer is kept as the short-term entry.
//
// Output buffers. `output` is the caller's buffer or null, `outputSize` its size in bytes.
// With a null buffer a list answer gives its count in *result and writes nothing (the size
// query); with a buffer, the whole list is written when it fits, and otherwise the query is not
// answered (nothing is written). No answer, computed or stored, is ever written past
// `outputSize`. A stored list is taken only when its "Data" is exactly GetDataSize(cap, count)
// bytes for the count stored beside it; any other entry is stale and the answer is computed.
// Names are written in slots of their fixed size (FillNameSlots).
//
// `oldValue` is the value the core driver computed itself; no class reads it. `result` receives
// the count or the value that DeviceCapabilities returns. `target` is 1 for the printer copy and
// 2 for the user copy.
//
// Failures are false: a failed model read leaves that record or entry out, a failed option list
// leaves the query unanswered, a failed cache read or write never fails an answer (a stored
// answer that cannot be read is computed, a failed write is ignored). One thread at a time, no
// lock. The virtual operations keep their declaration order (0 to 14).

#include "platform/types.h"

#include <string>
#include <vector>

namespace Zqpf {

// A paper edge in micrometres as the capability answers give it, in tenths of a millimetre,
// rounded to the nearest: a size measured in a model's master units comes a few micrometres
// short (297 mm is 14031 units of 1/1200 inch, 296989 micrometres), and is still 2970.
constexpr INT32 TenthsOfMillimetre(INT32 micrometres)
{
    return micrometres >= 0 ? (micrometres + 50) / 100 : -((-micrometres + 50) / 100);
}

class CDevCapsCache;
class IDeviceModelMgr;

class CDevCaps
{
public:
    // The return code of the classes that produce a whole list (or the N-up list) of their own.
    static constexpr DWORD kListReturnCode = 0x0004DC01;
    static constexpr INT32 kUnboundPass = 0;
    static constexpr INT32 kBoundPass = 1;
    static constexpr INT32 kPrinterTarget = 1;
    static constexpr INT32 kUserTarget = 2;

    // `manager` and `cache` are borrowed (the cache may be null: the class is never cached).
    CDevCaps(IDeviceModelMgr* manager, CDevCapsCache* cache, DWORD returnCode);
    CDevCaps(const CDevCaps&) = delete;
    CDevCaps& operator=(const CDevCaps&) = delete;

    // 0.
    virtual ~CDevCaps();
    // 1. One pass of a query (see above).
    virtual bool Answer(WORD cap, INT32 pass, void* output, DWORD outputSize, DWORD oldValue, DWORD* result);
    // 2. Recomputes and stores the long-term copy of `target`; with `onlyWhenChanged`, only when
    // IsChanged (else nothing is done and the answer is true).
    virtual bool Refresh(WORD cap, INT32 target, bool onlyWhenChanged);
    // 3. True for the indexes of the class.
    virtual bool Handles(WORD cap) = 0;
    // 4.
    virtual DWORD GetReturnCode();
    // 5. The answer from the model.
    virtual bool Compute(WORD cap, void* output, DWORD outputSize, DWORD oldValue, DWORD* result) = 0;
    // 6. Compute, then store the long-term copies of every index of the class; the base does
    // nothing and answers false.
    virtual bool ComputeAndStoreLongTerm(WORD cap, void* output, DWORD outputSize, DWORD oldValue,
                                         DWORD* result, INT32 target);
    // 7. The cache entry name of the index; the base has none.
    virtual bool GetEntryName(WORD cap, std::u16string& name);
    // 8. The bytes of output for `count` elements; 0 for value answers (the base).
    virtual DWORD GetDataSize(WORD cap, DWORD count);
    // 9. The short-term entry of the index.
    virtual bool ReadShortTerm(WORD cap, void* output, DWORD outputSize, DWORD oldValue, DWORD* result);
    // 10. See the header comment, step 1.
    virtual bool TryLongTerm(WORD cap, void* output, DWORD outputSize, DWORD oldValue, DWORD* result,
                             INT32 pass);
    // 11. Keeps an answer as the short-term entry: nothing when `output` is given and the data
    // size is 0; stamped with now, except for a count-only query of a list class.
    virtual bool StoreShortTerm(WORD cap, const void* output, DWORD count);
    // 12. Writes the long-term copy of `target` (nothing when `output` is given and the data size
    // is 0): the printer copy and its stamp, or the user copy stamped with the printer copy's
    // time read in this query's unbound pass.
    virtual bool StoreLongTerm(WORD cap, const void* output, DWORD count, INT32 target);
    // 13. Whether the class's change flag reads "On" (base: "CapsOtherChanged").
    virtual bool IsChanged(WORD cap, INT32 target);
    // 14. Pass 0 and a cache.
    virtual bool UsesStoredAnswers(INT32 pass);

    // Writes `names` into consecutive slots of `slotUnits` wide characters: each name cut to
    // slotUnits - 1 units (never leaving half of a surrogate pair), then NULs to the slot's
    // end. False, nothing written, when the slots do not fit `outputSize` bytes or `slotUnits`
    // is 0.
    static bool FillNameSlots(const std::vector<std::u16string>& names, size_t slotUnits, void* output,
                              DWORD outputSize);

    IDeviceModelMgr* GetManager() const { return m_manager; }
    CDevCapsCache* GetCache() const { return m_cache; }

protected:
    // The current option of `feature` (GetOptionFromDevmode with no DEVMODE); false when it
    // cannot be read.
    bool ReadOption(const char* feature, std::string& option);
    // Reads an entry of the user side (or the printer side) for `cap` into the caller's output,
    // bounded as the header says: value classes and count queries read "Result" alone.
    bool ReadEntry(bool userSide, WORD cap, const std::u16string& name, void* output, DWORD outputSize,
                   DWORD* result);
    // The long-term name of the index (its entry name and the suffix).
    bool GetLongTermName(WORD cap, std::u16string& name);

    IDeviceModelMgr* m_manager;
    CDevCapsCache* m_cache;
    DWORD m_returnCode;
};

} // namespace Zqpf
