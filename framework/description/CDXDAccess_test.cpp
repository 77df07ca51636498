/*
 * Checks the string-based description reader on a small description parsed from text in memory.
 * Each test builds its own description, wraps it in an adapter and compares values and handles
 * with what the text contains. Containers and strings are often filled beforehand, to show that
 * success appends and failure changes nothing. The description must live as long as the adapter,
 * so it is declared first.
 */
#include "framework/description/CDXDAccess.h"

#include "framework/description/CDXDLayoutAccess.h"
#include "framework/description/CDeviceDescription_PlugIn_bin.h"
#include "framework/description/CDxdTree.h"

#include "platform/paths.h"

#include <gtest/gtest.h>

#include <list>
#include <memory>
#include <string>
#include <vector>

namespace {

using Zqpf::CDeviceDescription_PlugIn_bin;
using Zqpf::CDXDAccess;
using Zqpf::CDxdEntryHandle;
using Zqpf::CDxdImage;
using Zqpf::CDxdTree;
using Names = std::vector<std::string>;

// The text is parsed into a tree, the tree is turned into an image, and the description is built
// from that image. The length is passed explicitly, so the text needs no terminator.
std::unique_ptr<CDeviceDescription_PlugIn_bin> FromText(std::string_view text)
{
    CDxdTree tree;
    tree.LoadText({reinterpret_cast<const BYTE*>(text.data()), text.size()}, u"C:\\m\\test.dxd");
    return std::make_unique<CDeviceDescription_PlugIn_bin>(CDxdImage(tree));
}

// Two top-level features; a nested "*Feature:" naming one of them and one naming none; an option
// list; constraints that repeat a keyword.
constexpr std::string_view kText = "*ModelName: \"Test MFP\"\n"
                                   "*Feature: Duplex {\n"
                                   "  *DefaultOption: None\n"
                                   "  *Option: None {\n    *Value: 0\n  }\n"
                                   "  *Option: Long {\n    *Value: 1\n  }\n"
                                   "}\n"
                                   "*Feature: Staple\n"
                                   "*Group: G {\n"
                                   "  *Feature: Duplex\n"
                                   "  *Feature: Nested\n"
                                   "}\n"
                                   "*ConstraintsArray: C {\n"
                                   "  *Constraint: LIST(A, B)\n"
                                   "  *Constraint: LIST(C, D)\n"
                                   "}\n";

std::vector<std::string> ValuesOf(const CDXDAccess& access, const std::vector<CDxdEntryHandle>& handles)
{
    std::vector<std::string> values;
    for (const CDxdEntryHandle& h : handles) {
        std::string v;
        // A handle that cannot be read adds an empty string, so the result keeps one value per
        // handle and the comparison shows which one failed.
        EXPECT_TRUE(access.GetEntryValue(h, v));
        values.push_back(v);
    }
    return values;
}

TEST(CDXDAccessTest, FindsEntriesThroughTheirValues)
{
    const auto d = FromText(kText);
    const CDXDAccess access(d.get());
    std::vector<CDxdEntryHandle> features;
    EXPECT_EQ(access.FindEntries(nullptr, "*Feature:", features), 2u);
    EXPECT_EQ(ValuesOf(access, features), (Names{"Duplex", "Staple"}));
    // The list starts with one made-up handle; after two are appended it holds three, and the
    // second must equal the first feature found above.
    std::list<CDxdEntryHandle> listed{CDxdEntryHandle{0, 99}};
    EXPECT_EQ(access.FindEntries(nullptr, "*Feature:", listed), 2u);
    ASSERT_EQ(listed.size(), 3u) << "appended";
    EXPECT_EQ(*std::next(listed.begin()), features[0]);

    // Under another parent, feature handles are those of the top level; a name without a
    // top-level feature gives none.
    CDxdEntryHandle group;
    ASSERT_TRUE(access.FindEntryByValue(nullptr, "*Group:", "G", group));
    std::vector<CDxdEntryHandle> nested;
    // Group "G" names "Duplex" and "Nested", but only "Duplex" is a top-level feature, so just one
    // handle is added, and it is the top-level one.
    EXPECT_EQ(access.FindEntries(&group, "*Feature:", nested), 1u);
    ASSERT_EQ(nested.size(), 1u);
    EXPECT_EQ(nested[0], features[0]);

    // Other keywords give their own entries, one per value.
    std::vector<CDxdEntryHandle> options;
    EXPECT_EQ(access.FindEntries(&features[0], "*Option:", options), 2u);
    EXPECT_EQ(ValuesOf(access, options), (Names{"None", "Long"}));
    std::string value;
    EXPECT_TRUE(access.GetValue(&options[1], "*Value:", 0, value));
    EXPECT_EQ(value, "1");
    CDxdEntryHandle constraints;
    ASSERT_TRUE(access.FindEntryByValue(nullptr, "*ConstraintsArray:", "C", constraints));
    std::vector<CDxdEntryHandle> rules;
    EXPECT_EQ(access.FindEntries(&constraints, "*Constraint:", rules), 2u);
    // Parsing removes the space after the comma, so "LIST(A, B)" becomes "LIST(A,B)". Both entries
    // share a keyword, yet their differing values lead to separate handles.
    EXPECT_EQ(ValuesOf(access, rules), (Names{"LIST(A,B)", "LIST(C,D)"}));
    // The vector still holds the two rules; the result counts only what this call added.
    EXPECT_EQ(access.FindEntries(nullptr, "*Nothing:", rules), 0u);
    EXPECT_EQ(access.FindEntries(nullptr, "", rules), 0u);
}

TEST(CDXDAccessTest, ReadsValuesAndAnswersBooleans)
{
    const auto d = FromText(kText);
    const CDXDAccess access(d.get());
    Names values{"kept"};
    EXPECT_TRUE(access.GetValues(nullptr, "*Feature:", values, false));
    EXPECT_EQ(values, (Names{"kept", "Duplex", "Staple"}));
    std::list<std::string> listed;
    // As a prefix, "*" matches all keywords at the top level. Nested entries such as the options
    // do not appear, because only the parent's own list is searched.
    EXPECT_TRUE(access.GetValues(nullptr, "*", listed, true));
    EXPECT_EQ(listed, (std::list<std::string>{"Test MFP", "Duplex", "Staple", "G", "C"}));
    listed.clear();
    EXPECT_TRUE(access.GetValues(nullptr, "*Nothing:", listed, false)) << "nothing found is no failure";
    EXPECT_TRUE(listed.empty());

    // The index 5555 marks the handle as unset. "Stapler" begins with the existing "Staple" but
    // does not match, since values are compared whole.
    CDxdEntryHandle duplex{0, 5555}, second;
    EXPECT_FALSE(access.FindEntryByValue(nullptr, "*Feature:", "Stapler", duplex));
    EXPECT_EQ(duplex.index, 5555u) << "untouched";
    EXPECT_TRUE(access.FindEntryByValue(nullptr, "*Feature:", "Duplex", duplex));
    EXPECT_TRUE(access.FindEntry(nullptr, "*Feature:", 1, second));
    // Counting starts at 0, so two features have the numbers 0 and 1, and 2 is past the end.
    EXPECT_FALSE(access.FindEntry(nullptr, "*Feature:", 2, second));
    EXPECT_FALSE(access.FindEntry(nullptr, "", 0, second));
    std::string value = "old";
    EXPECT_TRUE(access.GetEntryValue(second, value));
    EXPECT_EQ(value, "Staple");
    EXPECT_TRUE(access.GetValue(&duplex, "*DefaultOption:", 0, value));
    EXPECT_EQ(value, "None");
    EXPECT_TRUE(access.GetValue(nullptr, "*ModelName:", 0, value));
    EXPECT_EQ(value, "Test MFP");
    // Set back to a known text, so the last comparison proves that none of the four failing reads
    // wrote to it: a number past the only entry, an empty keyword, index 0 and an index beyond the
    // description.
    value = "old";
    EXPECT_FALSE(access.GetValue(&duplex, "*DefaultOption:", 1, value));
    EXPECT_FALSE(access.GetValue(&duplex, "", 0, value));
    EXPECT_FALSE(access.GetEntryValue(CDxdEntryHandle{0, 0}, value));
    EXPECT_FALSE(access.GetEntryValue(CDxdEntryHandle{0, 100000}, value));
    EXPECT_EQ(value, "old");
}

// Runs the same calls on the plain adapter and the layout adapter through a base pointer, so both
// must cope with a null description.
TEST(CDXDAccessTest, WithoutADescriptionAnswersNothing)
{
    for (const CDXDAccess* access :
         {new CDXDAccess(nullptr), static_cast<CDXDAccess*>(new Zqpf::CDXDLayoutAccess(nullptr))}) {
        // Takes ownership in each round; deleting the layout adapter through this base type relies
        // on the virtual destructor.
        std::unique_ptr<const CDXDAccess> owner(access);
        std::vector<CDxdEntryHandle> handles;
        Names values;
        CDxdEntryHandle h;
        std::string s;
        EXPECT_EQ(access->FindEntries(nullptr, "*Feature:", handles), 0u);
        EXPECT_FALSE(access->GetValues(nullptr, "*Feature:", values, false));
        EXPECT_FALSE(access->FindEntryByValue(nullptr, "*Feature:", "X", h));
        EXPECT_FALSE(access->FindEntry(nullptr, "*Feature:", 0, h));
        EXPECT_FALSE(access->GetEntryValue(h, s));
        EXPECT_FALSE(access->GetValue(nullptr, "*Feature:", 0, s));
    }
    // The layout access reads like the plain one.
    const auto d = FromText(kText);
    const Zqpf::CDXDLayoutAccess layout(d.get());
    std::string value;
    EXPECT_TRUE(layout.GetValue(nullptr, "*ModelName:", 0, value));
    EXPECT_EQ(value, "Test MFP");
}

} // namespace
