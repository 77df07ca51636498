/*
 * Checks the trial view against two kinds of manager: a sample model for realistic settings, and
 * small table managers for conversions and rebinding. The first test sets trial options, compares
 * the view's reads with the model, then takes the options away again. The second covers the plain
 * queries and how failures and empty texts are answered. The last covers UTF-16 input, the capture
 * pointer, a change of manager and a view with none.
 */
#include "framework/constraints/CCstDMM.h"

#include "framework/constraints/CMacroSwitchMap.h"
#include "framework/constraints/testhelpers/sample_manager.h"
#include "framework/constraints/testhelpers/table_manager.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace Zqpf {
namespace {

class CCstDMMTest : public ::testing::Test
{
protected:
    // A fatal failure here keeps the test body from running, so no test works on a half-built
    // model.
    void SetUp() override { ASSERT_TRUE(m_sample.Build()); }

    // The settings the model holds now, of every listed feature.
    CSettingsSnapshot Settings() { return *m_sample.Manager().CreateSettingsSnapshot(); }

    plvtest::CSampleModel m_sample;
};

TEST_F(CCstDMMTest, TrialOptionsComeFirstAndLeaveTheModelAsItWas)
{
    CCstDMM view(&m_sample.Manager());
    const CSettingsSnapshot before = Settings();
    ASSERT_EQ(before.at("PaperSize"), "A4");
    ASSERT_EQ(before.at("StapleInMenu"), "Off");
    // Marks where the core's call log stands now, so that the check further down looks only at
    // calls made after the trial options were set.
    const size_t coreCalls = m_sample.Core().calls.size();

    // A feature of the core's GPD, one of the private DEVMODE, one kept in the printer's data.
    EXPECT_EQ(view.SetTrialOption("PaperSize", "A3"), S_OK);
    EXPECT_EQ(view.SetTrialOption("StapleInMenu", "Staple2"), S_OK);
    EXPECT_EQ(view.SetTrialOptionInt("InstalledMemory", 512), S_OK);
    std::string option;
    EXPECT_EQ(view.GetOption("PaperSize", option), S_OK);
    EXPECT_EQ(option, "A3");
    // The same feature gives two answers at once: A3 through the overlay, A4 from the model.
    EXPECT_EQ(view.GetCommittedOption("PaperSize", option), S_OK);
    EXPECT_EQ(option, "A4");
    EXPECT_EQ(view.GetOption("StapleInMenu", option), S_OK);
    EXPECT_EQ(option, "Staple2");
    EXPECT_EQ(view.GetOption("InstalledMemory", option), S_OK);
    EXPECT_EQ(option, "512");
    std::u16string wide;
    EXPECT_EQ(view.GetOptionW("StapleInMenu", wide), S_OK);
    EXPECT_EQ(wide, u"Staple2");
    EXPECT_EQ(view.GetOption("Orientation", option), S_OK)
        << "features without a trial option read the model";
    EXPECT_EQ(option, "Portrait");
    // The map sorts by keyword, so InstalledMemory comes first although it was set last.
    EXPECT_EQ(view.GetTrialOptions(),
              (CCstDMM::TrialOptions{
                  {"InstalledMemory", "512"}, {"PaperSize", "A3"}, {"StapleInMenu", "Staple2"}}));

    EXPECT_EQ(Settings(), before) << "nothing of the model changed";
    const auto& calls = m_sample.Core().calls;
    // Equal settings alone would not show a write that was later undone; the log shows that no
    // SetOptions call was made at all.
    EXPECT_TRUE(std::none_of(calls.begin() + long(coreCalls), calls.end(),
                             [](const std::string& call) { return call.starts_with("SetOptions"); }));

    view.RemoveTrialOption("Orientation"); // no entry: nothing happens
    // Removing one entry uncovers the model's A4 again, while the StapleInMenu entry stays until
    // the overlay is cleared below.
    view.RemoveTrialOption("PaperSize");
    EXPECT_EQ(view.GetOption("PaperSize", option), S_OK);
    EXPECT_EQ(option, "A4");
    view.ClearTrialOptions();
    EXPECT_TRUE(view.GetTrialOptions().empty());
    EXPECT_EQ(view.GetOption("StapleInMenu", option), S_OK);
    EXPECT_EQ(option, "Off");
}

TEST_F(CCstDMMTest, AnswersTheModelsQueries)
{
    CCstDMM view(&m_sample.Manager());
    EXPECT_TRUE(view.HasFeature("StapleInMenu"));
    EXPECT_TRUE(view.HasFeature("PaperType"));
    // A near miss of StapleInMenu: keywords must match whole, not by their beginning.
    EXPECT_FALSE(view.HasFeature("Stapler"));
    EXPECT_TRUE(view.HasFeature("PageOrder")) << "the sample model has no PageOrder, yet it counts as known";
    std::vector<std::string> options;
    EXPECT_EQ(view.GetOptionNames("StapleInMenu", options, 0), S_OK);
    EXPECT_EQ(options, (std::vector<std::string>{"Off", "Staple1", "Staple2", "Staple4"}));
    std::vector<std::u16string> wide;
    EXPECT_EQ(view.GetOptionNamesW("Duplex", wide, 0), S_OK);
    EXPECT_EQ(wide, (std::vector<std::u16string>{u"None", u"DuplexLongEdge", u"DuplexShortEdge"}));
    std::string text;
    EXPECT_EQ(view.GetGlobalAttributeString("*LabelFeed:", text), S_OK);
    EXPECT_EQ(text, "BypassOnly");
    std::list<std::string> values;
    EXPECT_EQ(view.GetFeatureAttributeString("PaperType", "DefaultOption", values), S_OK);
    EXPECT_EQ(values, (std::list<std::string>{"Plain"}));
    // Filled beforehand, so the check below proves that a failed read empties the text instead of
    // leaving it alone.
    std::string option = "kept";
    EXPECT_NE(view.GetOption("Stapler", option), S_OK);
    EXPECT_EQ(option, "");

    // An empty text setting is a value to the rules (the manager's wide read refuses it).
    std::u16string email = u"old";
    EXPECT_EQ(view.GetOptionW("NotificationEmail", email), S_OK);
    EXPECT_EQ(email, u"");
    // For an unknown feature the narrow read fails too, so its status comes back instead of an
    // empty value.
    EXPECT_NE(view.GetOptionW("Stapler", email), S_OK);
}

TEST(CCstDMMTableTest, WideTrialOptionsRebindAndTheCapture)
{
    // Both managers know F but with different options, so the answer tells which one the view is
    // reading.
    plvtest::CTableManager first, second;
    first.options["F"] = "a";
    second.options["F"] = "b";
    CCstDMM view(&first);
    EXPECT_EQ(view.SetTrialOptionW("G", u"\u00e9t\u00e9"), S_OK);
    std::string narrow;
    EXPECT_EQ(view.GetOption("G", narrow), S_OK);
    // U+00E9 becomes the two bytes C3 A9 in UTF-8, and the wide read below turns them back into
    // one unit.
    EXPECT_EQ(narrow, "\xC3\xA9t\xC3\xA9");
    std::u16string wide;
    EXPECT_EQ(view.GetOptionW("G", wide), S_OK);
    EXPECT_EQ(wide, u"\u00e9t\u00e9");
    EXPECT_EQ(view.SetTrialOptionW("H", std::u16string(1, char16_t(0xD800))), E_FAIL)
        << "an unpaired surrogate";
    EXPECT_EQ(view.GetTrialOptions().count("H"), 0u);

    CMacroSwitchMap capture;
    view.SetSwitchCapture(&capture);
    EXPECT_EQ(view.GetSwitchCapture(), &capture);
    // The view keeps only the pointer, so it is taken back before `capture` goes out of scope.
    view.SetSwitchCapture(nullptr);
    EXPECT_EQ(view.GetSwitchCapture(), nullptr);

    // G is still in the overlay at this point, so finding it empty afterwards shows that the
    // rebind cleared it.
    view.Rebind(&second);
    EXPECT_EQ(view.GetDeviceModelMgr(), &second);
    EXPECT_TRUE(view.GetTrialOptions().empty()) << "a rebind empties the overlay";
    EXPECT_EQ(view.GetOption("F", narrow), S_OK);
    EXPECT_EQ(narrow, "b");

    CCstDMM none(nullptr);
    EXPECT_FALSE(none.HasFeature("F"));
    EXPECT_NE(none.GetOption("F", narrow), S_OK);
    // PageOrder is answered before the manager is looked at, so it is known even here.
    EXPECT_TRUE(none.HasFeature("PageOrder"));
}

} // namespace
} // namespace Zqpf
