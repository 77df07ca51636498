#pragma once
// CMargins: the print margins of the current settings, read once: the six paper-bound sets
// (keys 1 to 6, "MarginsEntry<n>_PaperSize" with "_Left", "_Right", "_Top", "_Bottom") and the
// common set (key 7, paper "dummy", "Margins_Left" ...). A paper size "NotDefined" marks an
// unused set. The margins are integers in the unit of the paper information's lengths divided by
// 100 (rounded half up); a margin that cannot be read is kept as 0.
//
// Built over the data manager (borrowed) where it is needed and destroyed after; its map does
// not follow later changes. ResetToDefault writes through the data manager. One UI thread.

#include "platform/types.h"

#include <map>
#include <string>

namespace Zqpf {

class IDataMgr;

class CMargins
{
public:
    static constexpr INT kFirstSet = 1;
    static constexpr INT kLastSet = 6;
    static constexpr INT kCommonSet = 7;

    explicit CMargins(IDataMgr* data);
    virtual ~CMargins() = default;

    // The rectangle (left, top, right, bottom) of `key`; all 0 for a key outside 1 to 7.
    void GetMargins(INT key, RECT& margins) const;
    // The paper size of `key`; empty for a key outside 1 to 7.
    std::string GetPaperSize(INT key) const;
    // The four margins of set `key` (the common set for a key above 6) back to the values of
    // their "DefaultOption" (the customised default), taken in the order left, right, top,
    // bottom from one list of those values. A side the list has no value for keeps its margin.
    void ResetToDefault(INT key);

    // The name of set `key`: "MarginsEntry" and the number, "Margins" for the common set.
    static std::string SetName(INT key);

private:
    struct CEntry
    {
        std::string paper;
        RECT margins{};
    };

    IDataMgr* m_data;
    std::map<INT32, CEntry> m_entries;
};

} // namespace Zqpf
