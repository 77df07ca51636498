#pragma once
// CTarget_Logic: a logic expression over targets of one feature: operands joined by "+"
// (union), "-" (difference) and "*" (intersection), each operand a target text of its own
// (".A+.B-.C", "*.LIST(A,B)", "!(.A+.B)" negated as a whole). The text is cut at every "+" and
// "-" outside parentheses, or, when there is none, at every "*"; each operand keeps the
// operator before it as its combine mode. The operands are made once, with the target.

#include "framework/constraints/CTarget.h"

namespace Zqpf {

class CTarget_Logic : public CTarget
{
public:
    CTarget_Logic(const std::string& feature, const std::string& text, CDXDAccess* access, CCstDMM* view);
    ~CTarget_Logic() override;

    // Union operands that match set the answer, difference operands that match clear it,
    // intersection operands keep it only when they match; inverted when negated.
    bool Match(const std::string& option) override;
    bool GetFirstSwitch(std::string& feature, std::string& value) override;
    // Every operand's options merged in order.
    bool CollectMatches(COptionList& list) override;
    // "!" counts only when it negates one parenthesised whole.
    void ParseNegation() override;

    // 12. Cuts the text into its operands; false, with the fault, for a malformed operand.
    virtual bool SplitOperands(std::vector<std::unique_ptr<CTarget>>& operands, std::string& reason,
                               unsigned depth);

protected:
    bool Validate(std::string& reason, unsigned depth) override;

private:
    std::vector<std::unique_ptr<CTarget>> m_operands;
};

} // namespace Zqpf
