/*
 * Carries a form between its stored record and the settings that the dialog's controls share
 * through IDataMgr. Loading a record and blanking the entries overwrite the previous form's values
 * one setting at a time. The setters' results are dropped, so one refused write does not stop the
 * writes after it. The remembered share value lives outside the settings and enters them when the
 * entries are blanked.
 */
#include "ui/dialogs/customform/custom_form_controls.h"

#include "ui/controls/sheet/CSystemUIInfo.h"

#include "framework/constraints/CCstMessage_Fixed.h"
#include "framework/model/manager/IDataMgr.h"

#include "platform/errors.h"

namespace Zqpf {

namespace {

constexpr UINT kNewFormName = 20504;

// Built on the first call, so the text is ready whatever the order in which other statics are
// initialised.
std::string& ShareValue()
{
    static std::string value = "On";
    return value;
}

// Any type other than 1 and 2 gives "None", so loading a form always replaces the previous form's
// paper type.
const char* PaperTypeOption(INT32 type)
{
    if (type == 1) return "EndopeningEnvelope";
    if (type == 2) return "SideopeningEnvelope";
    return "None";
}

void SetNewFormName(IDataMgr* data)
{
    std::u16string name;
    // A missing string and an empty one both clear the name through the narrow setter.
    if (!data->GetPlugInString(kNewFormName, name) || name.empty())
        (void)data->SetOptionString("CustomFormName", "");
    else
        (void)data->SetOptionW("CustomFormName", name);
}

} // namespace

// Refers to the live text: a caller that keeps the reference sees later changes.
const std::string& RememberedShareValue()
{
    return ShareValue();
}

void SetRememberedShareValue(const std::string& value)
{
    ShareValue() = value;
}

bool IsDeviceSheet(const CSystemUIInfo* owner)
{
    // A null owner counts as not being the sheet.
    return owner && owner->sheetKind == 2;
}

// Anything below a tenth of a millimetre is lost: a width of 215950 micrometres loads as 2159,
// which converts back to 215900.
void LoadFormIntoSettings(IDataMgr* data, const CFormInfo& record)
{
    if (!data) return;
    // The wide setter refuses an empty text; the narrow one empties it.
    if (record.formName.empty())
        (void)data->SetOptionString("CustomFormName", "");
    else
        (void)data->SetOptionW("CustomFormName", record.formName);
    (void)data->SetOptionInt("CustomFormWidth", static_cast<INT>(static_cast<UINT32>(record.width) / 100));
    (void)data->SetOptionInt("CustomFormLength", static_cast<INT>(static_cast<UINT32>(record.length) / 100));
    const bool shared = record.formType == 1;
    (void)data->SetOptionString("ShareCustomForm", shared ? "On" : "Off");
    (void)data->SetOptionString("IsSelectCommonForm", shared ? "True" : "False");
    (void)data->SetOptionString("CustomFormListView", record.keyword);
    if (record.displayName.empty())
        (void)data->SetOptionString("CustomFormSizeInfo", "");
    else
        (void)data->SetOptionW("CustomFormSizeInfo", record.displayName);
    (void)data->SetOptionString("SaveCustomForm", "Disable");
    (void)data->SetOptionString("AddCustomForm", "Off");
    (void)data->SetOptionString("PaperType_CustomForm", PaperTypeOption(record.paperType));
}

void SetBlankFormSettings(IDataMgr* data)
{
    if (!data) return;
    SetNewFormName(data);
    (void)data->SetOptionInt("CustomFormWidth", 2100);
    (void)data->SetOptionInt("CustomFormLength", 2970);
    (void)data->SetOptionString("ShareCustomForm", RememberedShareValue());
    (void)data->SetOptionString("CustomFormListView", "None");
    (void)data->SetOptionString("CustomFormSizeInfo", "");
    (void)data->SetOptionString("SaveCustomForm", "Disable");
    (void)data->SetOptionString("PaperType_CustomForm", "None");
    (void)data->SetOptionString("IsSelectCommonForm", "False");
}

void SetNewFormNameSetting(IDataMgr* data)
{
    if (data) SetNewFormName(data);
}

bool CheckFormOrientation(IDataMgr* data, HWND owner)
{
    if (!data) return false;
    INT width = 0, length = 0;
    if (FAILED(data->GetOptionInt("CustomFormWidth", width)) || FAILED(data->GetOptionInt("CustomFormLength", length)))
        return false;
    // Equal sides pass, so a square form is never swapped.
    if (width <= length) return true;
    std::u16string libraries;
    // A failed lookup only leaves the library name empty; the message and the swap still follow.
    if (!data->GetDefaultResourceDLL("String", libraries)) libraries.clear();
    CCstMessage_87 message(*data, libraries, owner);
    (void)message.Show();
    (void)data->SetOptionInt("CustomFormWidth", length);
    (void)data->SetOptionInt("CustomFormLength", width);
    // The settings are now in order, but the caller must still stop: 2970 x 2100 becomes 2100 x
    // 2970 and passes on the next call.
    return false;
}

std::u16string FormSizeColumnText(const std::u16string& sizeText)
{
    // Searching from the end skips brackets in the name: "Card (a) (100 x 150)" gives "100 x 150".
    const size_t open = sizeText.rfind(u'(');
    if (open == std::u16string::npos) return sizeText;
    // What the last bracket holds: up to its closing one, or to the end without one.
    const size_t close = sizeText.find(u')', open + 1);
    // For "A4 (210)" the brackets stand at 3 and 7, so 7 - 3 - 1 = 3 characters are taken; "()"
    // gives an empty text.
    return sizeText.substr(open + 1, close == std::u16string::npos ? std::u16string::npos : close - open - 1);
}

} // namespace Zqpf
