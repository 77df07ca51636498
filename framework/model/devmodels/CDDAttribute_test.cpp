/*
 * Exercises the accessor against a staged copy of a real model description and against a small
 * description written inline. The fixture attaches one accessor to the PaperSize feature, and the
 * tests read plain values from it, step down to its first option, and resolve references to text.
 * The inline description supplies references that cannot be loaded, which the staged one is not
 * used for. The last test covers null arguments and accessors that were never attached.
 */
#include "framework/model/devmodels/CDDAttribute.h"

#include "framework/description/CDXDAccess.h"
#include "framework/description/testhelpers/test_models.h"

#include "platform/errors.h"
#include "platform/paths.h"

#include <gtest/gtest.h>

#include <list>
#include <string>

namespace {

using Zqpf::CDDAttribute;

class CDDAttributeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The description is read from a copy of the model folder, and the same path is then set
        // as the description folder, from which the accessor's resource handler is made.
        const std::string folder = plvtest::CopyStagedModel(plvtest::Root() + "/model");
        const std::u16string main = PlvWindowsPath(folder) + u"\\AURC4530.dxd";
        m_description = std::make_unique<Zqpf::CDeviceDescription_PlugIn_bin>(
            Zqpf::CDxdImage(Zqpf::CDxdTree(main.c_str())));
        m_description->SetDescriptionFolder(main.c_str());
        // A fatal failure here ends SetUp, and GoogleTest then skips the test body, so no test
        // runs with an unattached accessor by accident. The null handle starts the search at the
        // top level.
        ASSERT_TRUE(Zqpf::CDXDAccess(m_description.get())
                        .FindEntryByValue(nullptr, "*Feature:", "PaperSize", m_paper));
        m_attribute.Attach(m_description.get(), m_paper);
    }

    // Declared before m_attribute, which borrows it. Members are destroyed in reverse order, so
    // the accessor goes first.
    std::unique_ptr<Zqpf::CDeviceDescription_PlugIn_bin> m_description;
    Zqpf::CDxdEntryHandle m_paper;
    CDDAttribute m_attribute;
};

TEST_F(CDDAttributeTest, ReadsTheBlockOfItsEntry)
{
    std::string value;
    ASSERT_EQ(m_attribute.GetAttributeValue("*rcNameID:", &value), S_OK);
    // GetAttributeValue returns the reference as written; the next test reads the same keyword
    // through GetResourceStrings and gets "Paper Size".
    EXPECT_EQ(value, "RESDLL.StringRes.1100");
    ASSERT_EQ(m_attribute.GetAttributeValue("*InputType:", &value), S_OK);
    EXPECT_EQ(value, "PickOne");

    // The marker shows that a failed lookup leaves the output alone instead of clearing it.
    value = "<before>";
    EXPECT_EQ(m_attribute.GetAttributeValue("*Missing:", &value), E_INVALIDARG);
    EXPECT_EQ(value, "<before>");

    // The first option, and a child of it.
    CDDAttribute option;
    ASSERT_EQ(m_attribute.GetChildAttribute("*Option:", &option), S_OK);
    EXPECT_TRUE(option.IsAttached());
    ASSERT_EQ(option.GetAttributeValue("*GPDKeywordMap:", &value), S_OK);
    EXPECT_EQ(value, "A3");
    CDDAttribute none;
    EXPECT_EQ(m_attribute.GetChildAttribute("*Missing:", &none), E_INVALIDARG);
    // A failed child lookup must not attach the output accessor, not even to the parent's
    // position.
    EXPECT_FALSE(none.IsAttached());
}

TEST_F(CDDAttributeTest, TurnsResourceReferencesIntoTexts)
{
    // Starts with one element so that appending can be told apart from replacing.
    std::list<std::u16string> texts{u"kept"};
    ASSERT_EQ(m_attribute.GetResourceStrings("*rcNameID:", &texts), S_OK);
    EXPECT_EQ(texts, (std::list<std::u16string>{u"kept", u"Paper Size"})) << "appended";

    CDDAttribute option;
    ASSERT_EQ(m_attribute.GetChildAttribute("*Option:", &option), S_OK);
    std::list<std::string> narrow;
    ASSERT_EQ(option.GetResourceStringsUtf8("*rcNameID:", &narrow), S_OK);
    EXPECT_EQ(narrow, (std::list<std::string>{"A3 (297 x 420 mm)"}));

    // Plain words, and keywords the block lacks, give nothing.
    for (const char* keyword : {"*InputType:", "*GPDKeywordMap:", "*Missing:"}) {
        // Names the keyword in any failure message, since the same checks run for three keywords.
        SCOPED_TRACE(keyword);
        std::list<std::u16string> none;
        // A missing keyword gives S_OK and an empty list here, whereas GetAttributeValue answers
        // E_INVALIDARG for the same "*Missing:".
        EXPECT_EQ(m_attribute.GetResourceStrings(keyword, &none), S_OK);
        EXPECT_TRUE(none.empty());
    }
}

TEST_F(CDDAttributeTest, ReferenceWhoseStringDoesNotLoadAddsNothing)
{
    // The RESDLL feature maps library names to files, and a reference reads RESDLL.name.id. *A
    // names a listed library but an id with no string, *B a library whose file GONE.DLL does not
    // load, and *C a name with no option at all. The path lies in the fixture's folder so that
    // AURSTR.DLL is found among the staged files.
    const auto description = plvtest::DescriptionFromText(
        "*Feature: RESDLL\n{\n*Option: StringRes\n{\n*Name: \"AURSTR.DLL\"\n}\n"
        "*Option: Gone\n{\n*Name: \"GONE.DLL\"\n}\n}\n"
        "*Feature: F\n{\n*A: RESDLL.StringRes.9999\n*B: RESDLL.Gone.1100\n*C: RESDLL.Nothing.1\n"
        "*D: RESDLL.StringRes.1201\n}\n",
        m_description->GetDescriptionFolder() + u"refs.dxd");
    Zqpf::CDxdEntryHandle feature;
    ASSERT_TRUE(Zqpf::CDXDAccess(description.get()).FindEntryByValue(nullptr, "*Feature:", "F", feature));
    CDDAttribute attribute;
    attribute.Attach(description.get(), feature);
    for (const char* keyword : {"*A:", "*B:", "*C:"}) {
        SCOPED_TRACE(keyword);
        std::list<std::u16string> texts;
        EXPECT_EQ(attribute.GetResourceStrings(keyword, &texts), S_OK);
        EXPECT_TRUE(texts.empty());
    }
    // The counterpart that does load: StringRes leads to AURSTR.DLL and id 1201 to "Portrait". It
    // shows that the empty lists above come from the references themselves and not from a broken
    // setup.
    std::list<std::u16string> texts;
    EXPECT_EQ(attribute.GetResourceStrings("*D:", &texts), S_OK);
    EXPECT_EQ(texts, (std::list<std::u16string>{u"Portrait"}));
}

TEST_F(CDDAttributeTest, MissingArgumentsAndUnattachedAccessorsFail)
{
    CDDAttribute empty;
    std::string value = "<before>";
    std::list<std::u16string> texts;
    std::list<std::string> narrow;
    CDDAttribute child;
    EXPECT_EQ(empty.GetAttributeValue("*rcNameID:", &value), E_FAIL);
    EXPECT_EQ(empty.GetChildAttribute("*Option:", &child), E_FAIL);
    EXPECT_EQ(empty.GetResourceStrings("*rcNameID:", &texts), E_FAIL);
    EXPECT_EQ(empty.GetResourceStringsUtf8("*rcNameID:", &narrow), E_FAIL);
    // From here the accessor is attached, so each E_FAIL is due to the null argument alone.
    EXPECT_EQ(m_attribute.GetAttributeValue(nullptr, &value), E_FAIL);
    EXPECT_EQ(m_attribute.GetAttributeValue("*rcNameID:", nullptr), E_FAIL);
    EXPECT_EQ(m_attribute.GetChildAttribute(nullptr, &child), E_FAIL);
    EXPECT_EQ(m_attribute.GetChildAttribute("*Option:", nullptr), E_FAIL);
    EXPECT_EQ(m_attribute.GetResourceStrings(nullptr, &texts), E_FAIL);
    EXPECT_EQ(m_attribute.GetResourceStringsUtf8("*rcNameID:", nullptr), E_FAIL);
    // The outputs are checked once at the end, which covers every failing call above that was
    // given them.
    EXPECT_EQ(value, "<before>");
    EXPECT_TRUE(texts.empty());
    EXPECT_FALSE(child.IsAttached());
}

} // namespace
