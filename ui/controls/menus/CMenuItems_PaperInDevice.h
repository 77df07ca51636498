#pragma once
// CMenuItems_PaperInDevice: the paper the device reports in its trays, one menu item per tray
// that holds paper; a pick sets the document's paper size, type and colour to the tray's.
//
// Only while the driver talks to the device (IsBidiCommunicationEnabled). Trays follow
// "InputBin" order, numbered as the tray features are ("Bypass" takes a number but gives no
// item; "Auto", "Auto_Type_Color" and hidden trays none); a tray whose paper cannot be read, is
// malformed or "*Undefined", or is hidden by a rule gives no item, nor does a second tray with
// the same text. An item is grayed when a rule dims its size, type or colour, and checked when
// the document has that paper. A user without the permission to change settings sees every
// item grayed, and nothing is applied for that user.

#include "ui/controls/menus/CMenuEntry.h"

#include <string>
#include <vector>

namespace Zqpf {

struct CTrayPaperEntry
{
    std::string size;  // a PaperSize option, "SpecifySize" for a custom size
    std::string color;
    std::string type;
    std::u16string text;
    UINT32 width = 0;  // micrometres, of a custom size
    UINT32 length = 0;
};

class CMenuItems_PaperInDevice : public CMenuItems
{
public:
    using CMenuItems::CMenuItems;

    void Prepare() override;
    bool OnMenuCommand(UINT id) override;
    void BuildItems() override;

    virtual void SetFeatureNames();
    virtual void BuildTrayList();
    // The options of `feature` that the rules give `action`.
    virtual void GetOptionsWithAction(const std::string& feature, std::vector<std::string>& out, INT action);
    virtual bool IsEntryConstrained(const CTrayPaperEntry& entry, const std::vector<std::string>& sizes,
                                    const std::vector<std::string>& types, const std::vector<std::string>& colors);
    virtual bool IsInList(const std::string& option, const std::vector<std::string>& list);
    virtual bool IsTrayPaperSelected(const CTrayPaperEntry& entry);
    // Custom dimensions first, then size, type and colour through the rules without messages;
    // the first refusal stops. True when all three were set.
    virtual bool ApplyTrayPaper(const CTrayPaperEntry& entry);
    virtual bool ChangeTrayOption(const std::string& feature, const std::string& option);
    virtual bool ReadTrayPaper(UINT tray, CTrayPaperEntry& entry);
    virtual std::string MakeTrayFeatureName(const std::string& prefix, UINT tray);
    virtual bool GetSizeText(const CTrayPaperEntry& entry, std::u16string& out);
    virtual bool GetTypeText(const CTrayPaperEntry& entry, std::u16string& out);
    virtual bool GetColorText(const CTrayPaperEntry& entry, std::u16string& out);
    virtual bool IsDefined(const CTrayPaperEntry& entry);

    const std::vector<CTrayPaperEntry>& GetTrays() const { return m_trays; }

protected:
    std::string m_sizeFeature;
    std::string m_colorFeature;
    std::string m_typeFeature;
    std::vector<CTrayPaperEntry> m_trays;
    std::u16string m_duplicates;
};

} // namespace Zqpf
