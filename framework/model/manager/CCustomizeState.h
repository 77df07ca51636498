#pragma once
// CCustomizeState: how the administrator's customisation treats one feature.
//
// A customised driver marks single features in the description with "*CustomizeFlag:": "None"
// (the feature is not customised), "DefaultOption" (the feature starts from its customised
// default, "*CustomizedDefault:") or "NotChange" (the feature is fixed to that default and the
// user cannot change it). The parsed word is a 16-bit flag word: 0 while nothing was parsed,
// 1 for "None", bit 2 for a customised default, bits 2 and 4 for a fixed feature.

#include "platform/types.h"

#include <string_view>

namespace Zqpf {

class CCustomizeState
{
public:
    static constexpr WORD kNone = 0x1;
    static constexpr WORD kUseDefaultOption = 0x2;
    static constexpr WORD kNotChange = 0x4;

    CCustomizeState() = default;
    virtual ~CCustomizeState() = default;

    // Adds the meaning of one flag word, compared exactly: "DefaultOption" adds bit 2,
    // "NotChange" bits 2 and 4, "None" sets the word to 1 (clearing the others); any other
    // word leaves it unchanged.
    void ParseFlag(std::string_view word);

    WORD GetFlags() const { return m_flags; }
    void SetFlags(WORD flags) { m_flags = flags; }
    // Bit 2: the customised default replaces the description's default.
    bool IsUseDefaultOption() const { return (m_flags & kUseDefaultOption) != 0; }
    // Bit 4: the feature is fixed to its customised default.
    bool IsNotChange() const { return (m_flags & kNotChange) != 0; }

private:
    WORD m_flags = 0;
};

} // namespace Zqpf
