#pragma once
// CTarget_String: a text-length target ("$"). "$>n", "$>=n", "$<n", "$<=n" compare the length
// of a text setting, in UTF-16 units, with the decimal n; any other body accepts every text.
// It selects no options and matches no option; negation does not apply to it.

#include "framework/constraints/CTarget.h"

namespace Zqpf {

class CTarget_String : public CTarget
{
public:
    // The operators: 1 ">", 2 ">=", 3 "<", 4 "<=", 5 none (every text).
    static constexpr INT kNoOperator = 5;

    CTarget_String(const std::string& feature, const std::string& text, CDXDAccess* access, CCstDMM* view);
    ~CTarget_String() override;

    bool MatchText(const std::u16string& text) override;
    bool Match(const std::string& option) override;
    bool CollectMatches(COptionList& list) override;

    // 12. The operator of the body.
    virtual INT ParseOperator();
    // 13. The operator, and for 1 to 4 the limit after it.
    virtual void ParseLimit();

protected:
    bool Validate(std::string& reason, unsigned depth) override;

    INT m_operator = kNoOperator;
    INT m_limit = 0;
};

} // namespace Zqpf
