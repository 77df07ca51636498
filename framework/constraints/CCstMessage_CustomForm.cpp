/*
 * Shows the two custom-form boxes that state a limit read from the data manager's global
 * attributes at the time of the call. FormLimit turns the attribute into decimal text, and each
 * ConfirmChange hands that text to ShowOne as the single insert. In _99 the pressed button decides
 * the result; in _100 the button is ignored and the result tells whether the share state could be
 * read.
 */
#include "framework/constraints/CCstMessage_CustomForm.h"

#include "framework/foundation/strings.h"
#include "framework/model/manager/IDataMgr.h"

#include "platform/errors.h"

namespace Zqpf {

namespace {

// The global attribute read as a number (StringToULong: decimal, or hexadecimal after "0x"),
// 0 when missing.
std::u16string FormLimit(IDataMgr& dataMgr, const char* attribute)
{
    std::string value;
    if (FAILED(dataMgr.GetGlobalAttributeString(attribute, value))) value.clear();
    // Going through a number puts the text into one form: "0x32" is shown as "50", and the cleared
    // text of a failed read as "0".
    return DecimalText(static_cast<INT32>(StringToULong(value)));
}

} // namespace

bool CCstMessage_99::ConfirmChange(const std::string&, const std::string&, const CFeatureOptionPairs&)
{
    return CMessage::IsConsent(
        ShowOne(CMessage::kOkCancel, 4079, 4080, {FormLimit(GetDataMgr(), "*MaxCommonForm:")}));
}

bool CCstMessage_100::ConfirmChange(const std::string& feature, const std::string& option,
                                    const CFeatureOptionPairs&)
{
    std::string share = option;
    // The test of `feature` comes first, so a change of "ShareCustomForm" itself is judged by the
    // requested `option` and the current state is not asked for. With any other feature `option`
    // belongs to something else, and the call must replace it in `share`.
    if (feature != "ShareCustomForm" && FAILED(GetDataMgr().GetOptionString("ShareCustomForm", share)))
        return false;
    const char* attribute = share == "Off" ? "*MaxLocalForm:" : "*MaxCommonForm:";
    ShowOne(CMessage::kWarning, 4081, 4082, {FormLimit(GetDataMgr(), attribute)});
    return true;
}

} // namespace Zqpf
