#pragma once
// CTarget_PairValue: a paper-dimension target ("^"), over the short edge s and the long edge l
// of a paper size (its "PaperDimension" attribute, in the attribute's unit):
//   ">(a,b)" s > a and l > b; ">=", "<", "<=" likewise                  (test kinds 0 to 3)
//   ">WIDTH(a)" s > a; ">=", "<", "<=" likewise                         (4 to 7)
//   ">LENGTH(b)" l > b; ...                                             (8 to 11)
//   "RANGE(a,b,c,d)" a <= s <= c and b <= l <= d                        (12)
//   ">RATIO(r)" l/s > r; ...                                            (13 to 16)
//   anything else: never met                                            (17)
// With "RANGE?", "WIDTH?", "LENGTH?" or "RATIO?" the numbers are arithmetic expressions in which
// LONGEDGE(F) and SHORTEDGE(F) stand for the edges of feature F's current paper, and the edges
// compared are cut to whole numbers (to multiples of 100 for kinds 4 to 12). The dimensions are
// read from "OutputPaperSize", "FinishingSize", "BodyPaperSize" or "CoverPaperSize" when the
// target is on one of them, else from "PaperSize".
//
// Fixed bounds are read once, at the first use. Bounds relative to the current paper are read
// at every use, so that a rule kept for the handler's life follows the paper as it changes.

#include "framework/constraints/CTarget.h"

#include <string_view>

namespace Zqpf {

class CTarget_PairValue : public CTarget
{
public:
    static constexpr INT kUnparsed = 17;

    CTarget_PairValue(const std::string& feature, const std::string& text, CDXDAccess* access, CCstDMM* view);
    ~CTarget_PairValue() override;

    bool Match(const std::string& option) override;
    // Every "PaperSize" option that Match accepts; false when the list cannot be read.
    bool CollectMatches(COptionList& list) override;

    // 12. Reads the test kind and its numbers while the kind is 17 (every time for relative
    // bounds).
    virtual void ParseBounds();
    // 13. The test kind of the body; also sets the relative flag.
    virtual INT ParseTestKind();
    // 14.-16. The numbers between the first "(" and the last ")", separated by ",".
    virtual bool ParseOneNumber(double& a);
    virtual bool ParseTwoNumbers(double& a, double& b);
    virtual bool ParseFourNumbers(double& a, double& b, double& c, double& d);

protected:
    bool Validate(std::string& reason, unsigned depth) override;

private:
    // The value of one number piece: a decimal number, or with the relative flag an expression.
    double PieceValue(std::string_view piece);
    // Replaces every LONGEDGE(F), then every SHORTEDGE(F), by the edge of F's current paper.
    std::string ReplaceEdges(std::string expression);
    // The pieces between the first "(" and the last ")" split at ","; false when either is
    // missing or the count differs.
    bool Pieces(size_t count, std::vector<std::string_view>& pieces) const;

    double m_n1 = 0, m_n2 = 0, m_n3 = 0, m_n4 = 0, m_ratio = 0;
    INT m_testKind = kUnparsed;
    bool m_relative = false;
};

} // namespace Zqpf
