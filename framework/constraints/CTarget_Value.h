#pragma once
// CTarget_Value: a number target ("#"). "#>x", "#>=x", "#<x", "#<=x" compare an option read as
// a decimal number (its leading numeric part; 0 without one) with the bound x; "#RANGE(a,b)"
// matches a to b, both included; a body without operator matches nothing ("#!10" therefore
// matches every option). It selects no options for a list. The bounds are read at the first
// use.

#include "framework/constraints/CTarget.h"

namespace Zqpf {

class CTarget_Value : public CTarget
{
public:
    // The operators: 0 ">", 1 ">=", 2 "<", 3 "<=", 4 RANGE, 5 none yet (or no operator).
    static constexpr INT kUnparsed = 5;

    CTarget_Value(const std::string& feature, const std::string& text, CDXDAccess* access, CCstDMM* view);
    ~CTarget_Value() override;

    bool Match(const std::string& option) override;
    bool CollectMatches(COptionList& list) override;

    // 12. The operator of the body.
    virtual INT ParseOperator();
    // 13. Reads the operator and the bounds while the operator is still 5.
    virtual void ParseBounds();
    // 14. The bounds of "RANGE(lower,upper)"; false when a separator is missing.
    virtual bool ParseRange(double& lower, double& upper);

protected:
    bool Validate(std::string& reason, unsigned depth) override;

    double m_lower = 0;
    double m_upper = 0;
    INT m_operator = kUnparsed;
};

} // namespace Zqpf
