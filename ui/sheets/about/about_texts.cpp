/*
 * Builds the comment of a customised driver from two global keywords and a plug-in string. Only
 * the keyword's comment has its ampersands doubled; the plug-in string is taken as it is.
 */
#include "ui/sheets/about/about_texts.h"

#include "framework/foundation/strings.h"
#include "framework/model/manager/IDataMgr.h"

#include "platform/errors.h"

#include <string>

namespace Zqpf {

namespace {

bool GlobalValue(IDataMgr* data, const char* keyword, std::string& value)
{
    value.clear();
    return SUCCEEDED(data->GetGlobalAttributeString(keyword, value));
}

} // namespace

std::u16string DoubleAmpersands(const std::u16string& text)
{
    std::u16string out;
    out.reserve(text.size());
    for (char16_t c : text) {
        out += c;
        if (c == u'&') out += c;
    }
    return out;
}

void GetAboutCommentText(IDataMgr* data, std::u16string& text)
{
    text.clear();
    std::string id;
    if (!data || !GlobalValue(data, "*PDCTID:", id) || id.empty()) return;
    // A failed lookup does not end the function: the text is emptied and the additional comment
    // can still follow alone.
    if (!data->GetPlugInString(kStringAboutCustomized, text)) text.clear();
    std::string comment;
    if (GlobalValue(data, "*AdditionalVersionComment:", comment))
        text += DoubleAmpersands(Utf8ToWString(comment));
}

} // namespace Zqpf
