#pragma once
// CTarget_Option and CTarget_PreOption: targets that name options.
//
// The body is one item or a list "LIST(a,b,...)" of items (empty items are skipped). An item is
// an option keyword, or one of the named sets:
//   DEFAULT                 the first value of the feature's "*FactoryDefault:"
//   CURRENT                 the feature's committed option
//   DEFAULT_PAPERSIZE       the first value of "*FactoryDefault:" of "PaperSize"
//   CURRENT_PAPERSIZE       the committed option of "PaperSize"
//   CURRENT_OUTPUTPAPERSIZE the committed option of "OutputPaperSize"
//   USER_PAPERSIZE          every "PaperSize" option of category mask 28
//   ENDOPENING_PAPERSIZE    the "PaperSize" options of mask 10 whose "FormPaperType" is 1
//   SIDEOPENING_PAPERSIZE   the same with form type 2
// A named set whose lookup fails adds nothing. The option target has kind 1, or 6 for an
// event (":" prefix); the committed-option target (kind 2, "&") lists the same way but matches
// the feature's committed option, whatever option it is asked about.

#include "framework/constraints/CTarget.h"

namespace Zqpf {

class CTarget_Option : public CTarget
{
public:
    CTarget_Option(INT kind, const std::string& feature, const std::string& text, CDXDAccess* access,
                   CCstDMM* view);
    ~CTarget_Option() override;

    // Whether `option` is among the listed options, inverted when negated.
    bool Match(const std::string& option) override;
    bool CollectMatches(COptionList& list) override;

    // 12. Appends what one item stands for.
    virtual void ResolveToken(const std::string& item, COptionList& list);
    // 13. Appends the "PaperSize" options (mask 10) whose "FormPaperType" equals `type`, then
    // drops "SpecifySize" unless it is the current paper size.
    virtual void CollectPaperSizesByFormType(UINT type, COptionList& list);

protected:
    bool Validate(std::string& reason, unsigned depth) override;
};

class CTarget_PreOption : public CTarget_Option
{
public:
    CTarget_PreOption(const std::string& feature, const std::string& text, CDXDAccess* access, CCstDMM* view);
    ~CTarget_PreOption() override;

    // Whether the feature's committed option is listed, inverted when negated; `option` is not
    // used.
    bool Match(const std::string& option) override;
};

} // namespace Zqpf
