/*
 * Runs GetAboutCommentText over a table of keyword values and compares the whole text, then
 * repeats it without a data manager.
 */
#include "ui/sheets/about/about_texts.h"

#include "ui/controls/testhelpers/table_settings.h"

#include <gtest/gtest.h>

namespace Zqpf {
namespace {

TEST(AboutTextsTest, TheCommentNamesTheCustomisationOnly)
{
    struct CCase
    {
        const char* name;
        const char* id;      // "*PDCTID:", null: none
        const char* comment; // "*AdditionalVersionComment:", null: none
        const char16_t* text;
    };
    // A null leaves the keyword out of the table, while "" sets it without a value; both ids must
    // give no text. The bytes e6 9c ac are the UTF-8 form of U+672C.
    const CCase cases[] = {
        {"no customisation", nullptr, "Site build", u""},
        {"an empty customisation id", "", "Site build", u""},
        {"customised", "ZQ-0042", nullptr, u"Customized: "},
        {"customised with a comment", "ZQ-0042", "Site build", u"Customized: Site build"},
        {"an ampersand shows as one", "ZQ-0042", "R&D \xe6\x9c\xac", u"Customized: R&&D \u672c"},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        plvtest::CControlsModel model;
        model.data.strings[kStringAboutCustomized] = u"Customized: ";
        if (c.id) model.table.globals["*PDCTID:"] = c.id;
        if (c.comment) model.table.globals["*AdditionalVersionComment:"] = c.comment;
        model.Rules("");
        // Starts with old text, so a function that appended without clearing first would fail even
        // the empty cases.
        std::u16string text = u"left over";
        GetAboutCommentText(&model.data, text);
        EXPECT_EQ(text, c.text);
    }
    std::u16string text = u"left over";
    GetAboutCommentText(nullptr, text);
    EXPECT_EQ(text, u"");
}

} // namespace
} // namespace Zqpf
