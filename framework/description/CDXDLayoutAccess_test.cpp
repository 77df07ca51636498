/*
 * Runs the two layout queries over a small description whose entries stand in another order than
 * the rows of the type table, so that table order and file order give different lists. The fixture
 * builds the description from text, wraps it in the reader and looks up the dialog that serves as
 * parent.
 */
#include "framework/description/CDXDLayoutAccess.h"

#include "framework/description/testhelpers/test_models.h"

#include <gtest/gtest.h>

#include <list>
#include <string>

namespace {

// A dialog whose children mix levels, and a top level with a menu of both rows.
const char* const kDescription = R"(
*Dialog: DLG
{
    *CheckBox: CHK_1
    {
    }
    *Menu: MNU_In
    {
    }
    *Tab: TAB_In
    *ComboBox: CMB_1
    {
    }
    *Feature: CMB_1
    *StaticTextWithGroup: GRP_1
    {
    }
}
*Menu: MNU_Top
*Tab: TAB_Top
)";

class CDXDLayoutAccessTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_description = plvtest::DescriptionFromText(kDescription, u"C:\\m\\layout.dxd");
        m_access = std::make_unique<Zqpf::CDXDLayoutAccess>(m_description.get());
        ASSERT_TRUE(m_access->FindEntryByValue(nullptr, "*Dialog:", "DLG", m_dialog));
    }
    std::list<std::string> Names(const Zqpf::CDxdEntryHandle* parent, INT level, bool deeper, bool fileOrder)
    {
        // Starts with one element, so each expected list also shows that the query appends and
        // keeps what was there.
        std::list<std::string> names{"given"};
        EXPECT_TRUE(m_access->EnumLayoutNames(parent, level, names, deeper, fileOrder));
        return names;
    }

    std::unique_ptr<Zqpf::CDeviceDescription_PlugIn_bin> m_description;
    std::unique_ptr<Zqpf::CDXDLayoutAccess> m_access;
    Zqpf::CDxdEntryHandle m_dialog;
};

TEST_F(CDXDLayoutAccessTest, NamesGoByTableRowOrByFileOrder)
{
    // Without `deeper` only rows of level 2 count: the menu and the group, not the check box and
    // combo box, which are level 3.
    EXPECT_EQ(Names(&m_dialog, 2, false, false), (std::list<std::string>{"given", "MNU_In", "GRP_1"}));
    EXPECT_EQ(Names(&m_dialog, 2, true, false),
              (std::list<std::string>{"given", "MNU_In", "GRP_1", "CMB_1", "CHK_1"}));
    // In file order a value is matched by its text, so the feature entry named like the combo
    // box is listed too.
    EXPECT_EQ(Names(&m_dialog, 2, true, true),
              (std::list<std::string>{"given", "CHK_1", "MNU_In", "CMB_1", "CMB_1", "GRP_1"}));
    // The menu keyword has a row at level 1 and another at level 2, so MNU_In answers here as well
    // as above.
    EXPECT_EQ(Names(&m_dialog, 1, false, false), (std::list<std::string>{"given", "TAB_In", "MNU_In"}));
    EXPECT_EQ(Names(nullptr, 1, false, false),
              (std::list<std::string>{"given", "TAB_Top", "DLG", "MNU_Top"}));
}

TEST_F(CDXDLayoutAccessTest, EntriesGoByTableRow)
{
    std::list<Zqpf::CDxdEntryHandle> entries;
    EXPECT_EQ(m_access->EnumLayoutEntries(nullptr, 1, entries, false), 3u);
    std::list<std::string> names;
    for (const Zqpf::CDxdEntryHandle& entry : entries) {
        std::string name;
        m_access->GetEntryValue(entry, name);
        names.push_back(name);
    }
    EXPECT_EQ(names, (std::list<std::string>{"TAB_Top", "DLG", "MNU_Top"}));
    entries.clear();
    // Level 3 gives the combo box and the check box. The feature entry with the value CMB_1 is not
    // counted, because entries are found by keyword and not by text.
    EXPECT_EQ(m_access->EnumLayoutEntries(&m_dialog, 3, entries, false), 2u);
    const Zqpf::CDXDLayoutAccess none(nullptr);
    EXPECT_EQ(none.EnumLayoutEntries(nullptr, 1, entries, true), 0u);
}

} // namespace
