#pragma once
// CCstMessage: the base of every constraint message (CCstMessage_NN, the catalogue of the
// system's numbered warnings and confirmations).
//
// A constraint message holds only what it needs to compose a CMessage: the data manager, the
// names of the string libraries and the owner window. Each show operation composes a new
// CMessage from GetDataMgr, GetModuleNames and GetOwnerWindow with the class's style, shows it
// and destroys it. The shared helpers here turn feature and option keywords into the display
// texts that serve as inserts.
//
// Callers (the constraint actions through CCstMessageCreator, controls, dialogs and print-time
// handlers) create a message, call one show operation, read the answer and delete it. The
// plain CCstMessage shows nothing: Show answers 0, Confirm and ConfirmChange true. A message
// whose first (feature, option) pair must not be named shows nothing and reports false (see
// GetConflictFeatureNames).
//
// The data manager is borrowed and must outlive the message. User-interface thread; no lock.
// The virtual operations keep their declaration order; subclasses add ShowMessage after them.

#include "framework/constraints/CFeatureOptionPair.h"
#include "framework/constraints/CMessage.h"

#include "platform/types.h"

#include <string>
#include <vector>

namespace Zqpf {

class IDataMgr;

class CCstMessage
{
public:
    // Paragraph 4106: the standard line of one further (feature, option) pair, its inserts the
    // two texts of GetConflictFeatureNames.
    static constexpr UINT kPairLine = 4106;
    // The macro whose options are the features never named in a constraint message.
    static constexpr const char* kNoMessageFeaturesMacro = "@CM_NoConstraintMessageFeatures";

    CCstMessage(IDataMgr& dataMgr, std::u16string moduleNames, HWND owner);
    virtual ~CCstMessage();

    // 0, nothing shown.
    virtual int Show();
    // True, nothing shown.
    virtual bool Confirm(const CFeatureOptionPairs& pairs);
    virtual bool ConfirmChange(const std::string& feature, const std::string& option,
                               const CFeatureOptionPairs& pairs);

    // Appends the two inserts that name the pair in a message: the feature's display name
    // (GetDisplayName, cut at its first "%s" and line break and without trailing blanks) and
    // the option's text (the empty-key variant of its display name, without access-key marks;
    // for "wmName" the watermark's own name or, for an empty option, the name of "None" of
    // "Watermark"; for the header and footer positions with an empty option the name of "Off"
    // of "HFUserIDToPrint"; for "HFFont" the option itself, a font name). False, nothing
    // appended, when the feature text is empty or the description's macro
    // "@CM_NoConstraintMessageFeatures" lists the feature.
    virtual bool GetConflictFeatureNames(const std::string& feature, const std::string& option,
                                         std::vector<std::u16string>& inserts);
    // The feature's display name: the variant of the empty key, without access-key marks;
    // empty when it has none.
    virtual void GetDisplayName(const std::string& feature, std::u16string& text);
    // The feature's "*MinLength:" (its first value; "0" when it has none) and "*MaxLength:"
    // (its first value; when it has none `maximum` is left as it is and the answer is false).
    virtual bool GetLengthLimits(const std::string& feature, std::u16string& minimum,
                                 std::u16string& maximum);

    virtual IDataMgr& GetDataMgr() const;
    virtual const std::u16string& GetModuleNames() const;
    virtual HWND GetOwnerWindow() const;

protected:
    // A new box of this message's context.
    CMessage NewMessage(UINT style) const;
    // GetDisplayName as a value.
    std::u16string Name(const std::string& feature);
    // The display name's variant of `key`, without access-key marks.
    std::u16string NameForKey(const std::string& feature, const std::string& key);
    // Text `id` of the module names (empty when it cannot be loaded).
    std::u16string LoadText(UINT id) const;
    // GetDisplayName of the messages that name a watermark: "wmName" (the watermark's name)
    // by the display name of "Watermark".
    void GetWatermarkDisplayName(const std::string& feature, std::u16string& text);
    // The length limits as texts: Min and Max (empty without "*MaxLength:").
    void Limits(const std::string& feature, std::u16string& minimum, std::u16string& maximum);
    // Paragraph 4106 for each pair that passes `keep` and that GetConflictFeatureNames names.
    template <typename Keep> void AddPairs(CMessage& message, const CFeatureOptionPairs& pairs, Keep keep);
    // A box of `style` with caption `caption` and the one paragraph `text` with its inserts.
    int ShowOne(UINT style, UINT caption, UINT text, const std::vector<std::u16string>& inserts = {});

private:
    IDataMgr& m_dataMgr;
    std::u16string m_moduleNames;
    HWND m_owner;
};

// The decimal text of a number.
std::u16string DecimalText(INT64 value);
// Half of a maximum length text, as the length messages show it: the text read as a decimal
// number (a leading sign and digits; anything else, or no text, counts as 0), halved toward
// zero, in decimal.
std::u16string HalfOfText(const std::u16string& maximum);

template <typename Keep>
void CCstMessage::AddPairs(CMessage& message, const CFeatureOptionPairs& pairs, Keep keep)
{
    for (const CFeatureOptionPair& pair : pairs) {
        if (!keep(pair)) continue;
        std::vector<std::u16string> inserts;
        if (GetConflictFeatureNames(pair.feature, pair.option, inserts))
            message.AddResourceText(kPairLine, inserts);
    }
}

} // namespace Zqpf
