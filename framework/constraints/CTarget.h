#pragma once
// CTarget: the part of a constraint rule's trigger, or of a macro's case or result, that
// selects options of one feature.
//
// One small language serves four uses: matching a proposed option (does the rule fire for it?),
// listing the options a target selects (to mark options in the user interface and to build a
// macro's result), testing the length of a text setting, and testing the paper dimensions of a
// paper size. A target text is, in order: an optional combine operator ("+" union, "-"
// difference, "*" intersection, used when a target's options are merged into a list), an
// optional kind prefix, an optional "!" (negation), then the body; a body in one pair of
// parentheses loses them. The kinds:
//   "." or none  options (CTarget_Option): a keyword, a LIST(a,b,...) or a named set such as
//                DEFAULT or CURRENT_PAPERSIZE;
//   "&"          the committed option (CTarget_PreOption): matches what the feature held before
//                any trial change;
//   "$"          text length (CTarget_String): $>=3 accepts texts of three UTF-16 units or more;
//   "#"          number (CTarget_Value): #>5, #<=2, #RANGE(10,20);
//   "^"          paper dimensions (CTarget_PairValue): ^<=WIDTH(2970), ^>RATIO(1.5), ...;
//   ":"          an event (CTarget_Option of kind 6): :OPEN;
// a text holding "@" is a macro reference (CTarget_Macro) and one with operators between
// operands a logic expression (CTarget_Logic): .A+.B, -.C, *.LIST(D,E), !(.A+.B).
//
// Targets read the settings only through the trial view and the description only through the
// accessor (both borrowed; either may be null, and then reads fail). Target texts come from the
// device description, outside input: Create refuses a malformed one (unbalanced parentheses,
// a list or range missing its separator, a bound that is no number, an operator without an
// operand, an empty body, nesting deeper than kMaxNesting) with a reason naming the text and
// the fault, and no text is ever read past its end. A target made is used on the thread of its
// owner. The virtual operations keep their declaration order; the subclasses add theirs after
// CollectMatches.

#include "platform/types.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Zqpf {

class CCstDMM;
class CDXDAccess;

class CTarget
{
public:
    using COptionList = std::vector<std::string>;

    // Kinds (a rule's target kind; 0 is a rule without target).
    static constexpr INT kOption = 1;
    static constexpr INT kPreOption = 2;
    static constexpr INT kString = 3;
    static constexpr INT kValue = 4;
    static constexpr INT kPairValue = 5;
    static constexpr INT kEvent = 6;
    // Combine modes.
    static constexpr INT kUnion = 0;
    static constexpr INT kDifference = 1;
    static constexpr INT kIntersection = 2;
    // How deep logic expressions may nest (each operand of an operand is one level).
    static constexpr unsigned kMaxNesting = 32;

    // A new target for `feature` from `text`, already parsed; null, with the reason in *reason
    // (when given), for a malformed text.
    static std::unique_ptr<CTarget> Create(const std::string& feature, const std::string& text,
                                           CDXDAccess* access, CCstDMM* view, std::string* reason = nullptr);
    // Whether Create takes the text; the reason when it does not. Reads no settings.
    static bool CheckText(const std::string& feature, const std::string& text, std::string* reason);

    CTarget(const CTarget&) = delete;
    CTarget& operator=(const CTarget&) = delete;
    virtual ~CTarget();

    // 1. Merges this target's options (CollectOptions) into `list` by the combine mode: union
    // appends those the list lacks, difference removes them, intersection keeps only those.
    virtual void Evaluate(COptionList& list);
    // 2. Whether a text setting of this value passes (text-length targets); here false.
    virtual bool MatchText(const std::u16string& text);
    // 3. Whether the target selects `option`.
    virtual bool Match(const std::string& option) = 0;
    // 4. The first switch of a macro target and its current value; here false.
    virtual bool GetFirstSwitch(std::string& feature, std::string& value);
    // 5. For a target on "OutputPaperSize" whose list holds the current "PaperSize" option,
    // appends "SameAsPaperSize" (once).
    virtual void AddSameAsPaperSize(COptionList& list);
    // 6. The parse steps: combine operator, kind prefix, negation, enclosing parentheses.
    virtual void Parse();
    virtual void ParseCombineOperator();
    virtual void ParseKindPrefix();
    virtual void ParseNegation();
    // 10. The options the target selects into `list`: the matches, or, when negated, every
    // option of the feature but the matches.
    virtual void CollectOptions(COptionList& list);
    // 11. Appends the options the target selects (negation not applied); false when they
    // cannot be listed.
    virtual bool CollectMatches(COptionList& list) = 0;

    const std::string& GetText() const { return m_text; }
    INT GetKind() const { return m_kind; }
    const std::string& GetFeature() const { return m_feature; }
    INT GetCombineMode() const { return m_combine; }
    bool IsNegated() const { return m_negated; }

    // The position of the first character of `set` at or after `start` that lies outside the
    // parentheses opened from `start` on (counting the character at hand), or the last index
    // of the text when there is none; the last character itself is never examined. 0 for an
    // empty text.
    static size_t FindTopLevelChar(std::string_view text, size_t start, std::string_view set);

protected:
    CTarget(INT kind, const std::string& feature, const std::string& text, CDXDAccess* access, CCstDMM* view);

    // Checks the body left after Parse; false with the fault in `reason`. `depth` is the
    // nesting level of this target (for the operands of logic expressions).
    virtual bool Validate(std::string& reason, unsigned depth);
    // Drops one pair of parentheses enclosing the whole text.
    void StripEnclosingParentheses();

    static std::unique_ptr<CTarget> Build(const std::string& feature, const std::string& text,
                                          CDXDAccess* access, CCstDMM* view, std::string* reason,
                                          unsigned depth);

    std::string m_text;
    INT m_kind;
    std::string m_feature;
    CCstDMM* m_view;
    CDXDAccess* m_access;
    INT m_combine = kUnion;
    bool m_negated = false;
};

// Helpers of the target parsers, shared by the subclasses.
namespace target_text {

// True when the list holds the option (whole strings, byte for byte).
bool Contains(const CTarget::COptionList& list, std::string_view option);
// The whole text as a decimal floating-point number (no blanks); false otherwise.
bool ParseWholeNumber(std::string_view text, double& value);
// The leading decimal floating-point part of the text; 0 when it has none.
double LeadingNumber(std::string_view text);
// The items of a "LIST(a,b,...)" text: the pieces between the "(" after "LIST" and each next
// "," or ")", piece after piece while one follows; empty pieces are skipped.
std::vector<std::string> ListItems(std::string_view text);

} // namespace target_text

} // namespace Zqpf
