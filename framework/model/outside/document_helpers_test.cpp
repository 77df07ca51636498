/*
 * Runs the document helpers against a settings model made of plain maps, where a missing entry
 * stands for an option that cannot be read. PrefixModel fills those maps with a standard set of
 * prefixes and the switch on; tests then change or remove single entries before calling a helper.
 * The cases cover the order of the prefixes, which prefix is removed, the empty prefix, and the
 * switches for header, footer and watermark.
 */
#include "framework/model/outside/document_helpers.h"

#include "framework/model/testing/CDeviceModelMgrStub.h"

#include "platform/errors.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <tuple>

namespace Zqpf {
namespace {

// A settings model of tables: current options (narrow and wide), the options of
// "ExePrefixInfo" and their "*Description:" values.
class CPrefixModel : public CDeviceModelMgrStub
{
public:
    std::map<std::string, std::string> options;
    std::map<std::string, std::u16string> wide;
    // Unset means that the feature itself cannot be read, which differs from a feature with an
    // empty list of options.
    std::optional<std::vector<std::string>> prefixOptions;
    std::map<std::string, std::list<std::string>> descriptions;

    HRESULT GetOptionString(const std::string& keyword, std::string& option) override
    {
        const auto it = options.find(keyword);
        if (it == options.end()) {
            option.clear();
            return E_FAIL;
        }
        option = it->second;
        return S_OK;
    }
    HRESULT GetOptionW(const std::string& keyword, std::u16string& option) override
    {
        const auto it = wide.find(keyword);
        if (it == wide.end()) return E_FAIL;
        option = it->second;
        return S_OK;
    }
    HRESULT GetOptionNames(const std::string& keyword, std::vector<std::string>& out,
                           DWORD selection) override
    {
        if (keyword != "ExePrefixInfo" || selection != 0 || !prefixOptions) return E_FAIL;
        // Values are appended and not assigned, so the caller has to pass a list that is already
        // empty; the attribute lookup below does the same.
        out.insert(out.end(), prefixOptions->begin(), prefixOptions->end());
        return S_OK;
    }
    HRESULT GetOptionAttributeString(const std::string& keyword, const std::string& option,
                                     const std::string& attribute, std::list<std::string>& out) override
    {
        // An option without an entry here fails the lookup, which is how an option lacking the
        // attribute is played.
        const auto it = descriptions.find(option);
        if (keyword != "ExePrefixInfo" || attribute != "*Description:" || it == descriptions.end())
            return E_FAIL;
        out.insert(out.end(), it->second.begin(), it->second.end());
        return S_OK;
    }
};

// "None" has no description and so must add no prefix. The text of "Editor" is also the beginning
// of the text of "Viewer" and is listed earlier, so for a name that fits both, the shorter one
// wins. The second values are there to show that just the first one is used.
CPrefixModel PrefixModel()
{
    CPrefixModel model;
    model.options["RemoveAppNamefromDocName"] = "On";
    model.prefixOptions = std::vector<std::string>{"Word", "None", "Editor", "Viewer"};
    model.descriptions["Word"] = {"Microsoft Word - "};
    model.descriptions["Editor"] = {"Editor - ", "ignored second value"};
    model.descriptions["Viewer"] = {"Editor - Viewer ", "x"};
    return model;
}

TEST(DocumentHelpersTest, ThePrefixesComeInOptionOrder)
{
    CPrefixModel model = PrefixModel();
    // The old entry must vanish, which shows that the list is cleared and not extended.
    std::vector<std::u16string> prefixes{u"stale"};
    GetExePrefixList(&model, prefixes);
    EXPECT_EQ(prefixes,
              (std::vector<std::u16string>{u"Microsoft Word - ", u"Editor - ", u"Editor - Viewer "}));
    // Now the option names cannot be read; the three prefixes from the call before must still be
    // gone.
    model.prefixOptions.reset();
    GetExePrefixList(&model, prefixes);
    EXPECT_TRUE(prefixes.empty());
    GetExePrefixList(nullptr, prefixes);
    EXPECT_TRUE(prefixes.empty());
}

TEST(DocumentHelpersTest, RemovesAtMostTheFirstMatchingPrefix)
{
    struct Row
    {
        const char* name;
        std::u16string document;
        std::u16string expected;
        // Rows with "On" reach the prefix comparison. "Editor - Editor - notes.txt" keeps its
        // second "Editor - " because the search ends after one removal, and "Edit" is shorter than
        // every prefix, so none can match. A null setting stands for a switch that cannot be read.
        const char* setting;
    } rows[] = {
        {"first prefix", u"Microsoft Word - Report.docx", u"Report.docx", "On"},
        {"two match: the first in option order goes", u"Editor - Viewer notes.txt", u"Viewer notes.txt",
         "On"},
        {"prefix later in the name", u"Report - Editor - x", u"Report - Editor - x", "On"},
        {"case matters", u"editor - notes.txt", u"editor - notes.txt", "On"},
        {"only one prefix goes", u"Editor - Editor - notes.txt", u"Editor - notes.txt", "On"},
        {"switch off", u"Editor - notes.txt", u"Editor - notes.txt", "Off"},
        {"switch unreadable", u"Editor - notes.txt", u"Editor - notes.txt", nullptr},
        {"name shorter than the prefix", u"Edit", u"Edit", "On"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row starts from a new model, so an erased or changed switch does not carry over to
        // the next.
        CPrefixModel model = PrefixModel();
        if (row.setting)
            model.options["RemoveAppNamefromDocName"] = row.setting;
        else
            model.options.erase("RemoveAppNamefromDocName");
        std::u16string document = row.document;
        RemoveAppNameFromDocName(&model, document);
        EXPECT_EQ(document, row.expected);
    }
    std::u16string document = u"Editor - notes.txt";
    RemoveAppNameFromDocName(nullptr, document);
    EXPECT_EQ(document, u"Editor - notes.txt");
}

TEST(DocumentHelpersTest, AnEmptyPrefixMatchesAtOnceAndRemovesNothing)
{
    CPrefixModel model = PrefixModel();
    // The empty prefix comes first. Any name starts with an empty text, so it matches, zero
    // characters are erased and the search stops; "Editor - " would fit but is never tried.
    model.prefixOptions = std::vector<std::string>{"Empty", "Editor"};
    model.descriptions["Empty"] = {""};
    std::u16string document = u"Editor - notes.txt";
    RemoveAppNameFromDocName(&model, document);
    EXPECT_EQ(document, u"Editor - notes.txt");
}

TEST(DocumentHelpersTest, HeaderFooterAndWatermarkSwitches)
{
    CPrefixModel model;
    EXPECT_FALSE(IsHeaderFooterPrinted(&model));
    for (const char* keyword : {"HFUserNameToPrint", "HFUserIDToPrint", "HFDocNameToPrint",
                                "HFPageNumberToPrint", "HFDateToPrint", "HFTimeToPrint"}) {
        SCOPED_TRACE(keyword);
        // A new model per keyword leaves one switch set at a time, so each of the six must be
        // enough by itself.
        CPrefixModel one;
        one.options[keyword] = "Off";
        EXPECT_FALSE(IsHeaderFooterPrinted(&one));
        one.options[keyword] = "On";
        EXPECT_TRUE(IsHeaderFooterPrinted(&one));
    }
    EXPECT_FALSE(IsHeaderFooterPrinted(nullptr));

    // Three states follow one another: no entry, an entry with empty text, and a real text; the
    // last alone counts as a selected watermark.
    EXPECT_FALSE(IsWatermarkSelected(&model)) << "unreadable";
    model.wide["wmName"] = u"";
    EXPECT_FALSE(IsWatermarkSelected(&model));
    model.wide["wmName"] = u"Confidential";
    EXPECT_TRUE(IsWatermarkSelected(&model));
    EXPECT_FALSE(IsWatermarkSelected(nullptr));
}

} // namespace
} // namespace Zqpf
