// The finishing preview over the sample printer's own settings model: whatever a person sets,
// the picture is put together from bitmaps the sample's layout library holds.

#include "ui/featurectrls/previews/finishing_layers.h"

#include "framework/constraints/testhelpers/sample_manager.h"
#include "framework/description/CResourceHandler.h"
#include "framework/model/layout/CLayoutHandler.h"
#include "framework/model/manager/CDataMgr.h"

#include "platform/resources.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace Zqpf {
namespace {

// One setting and the options to try for it. A list of axes stands for the product of their
// options: two axes with 2 and 3 options give 6 combinations.
struct CAxis
{
    const char* feature;
    std::vector<const char*> options;
};

class CSamplePreviewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The model has to be built first, because the layout and the resource handler are made
        // from its description. A failed assertion here keeps the test body from running.
        ASSERT_TRUE(sample.Build());
        layout.Initialize(sample.Description(), &sample.Manager());
        resources = std::make_unique<CResourceHandler>(sample.Description()->GetDescriptionFolder());
        data.SetDeviceModelMgr(&sample.Manager());
        data.SetLayoutHandler(&layout);
        data.SetResourceHandler(resources.get());
        ASSERT_TRUE(data.GetDefaultResourceDLL("Layout", libraries));
    }

    // Sets every combination of the axes' options, from `at` on, and runs `body` for each.
    void ForEach(const std::vector<CAxis>& axes, size_t at, const std::function<void()>& body)
    {
        // Past the last axis every setting is in place, so the body runs once. An axis with an
        // empty option list would stop the body from running at all.
        if (at == axes.size()) {
            body();
            return;
        }
        for (const char* option : axes[at].options) {
            // Nothing is put back after the loop, so a later walk starts from the last option set
            // here unless the test sets the feature again.
            sample.Set(axes[at].feature, option);
            ForEach(axes, at + 1, body);
        }
    }

    // The current settings' picture, and the same with each choice that one feature alone
    // decides (page order, rotation, two-sided printing, colour and the overlay icons), checked
    // against the library.
    void Check()
    {
        FinishingPreviewState state;
        // A failure here leaves only this call; ForEach still goes on with the next combination.
        ASSERT_TRUE(CollectPreviewState(&data, &state));
        const std::string pdlKind = sample.Option("PDLKind");
        // The page orders depend on the pages per sheet: 2-up has three, the other values share
        // four. One call therefore builds 3*4*3*2*8 = 576 pictures for 2-up and 768 otherwise.
        const std::vector<WORD> orders =
            state.multipleUp == 2 ? std::vector<WORD>{0, 1, 2} : std::vector<WORD>{3, 4, 5, 6};
        for (WORD order : orders)
            for (BYTE rotation = 0; rotation < 4; ++rotation)
                for (WORD duplex = 1; duplex <= 3; ++duplex)
                    for (WORD mono = 0; mono < 2; ++mono)
                        for (int overlays = 0; overlays < 8; ++overlays) {
                            // A fresh copy for each variant, so that no choice leaks into the next
                            // one and the sample's own settings stay as they were.
                            FinishingPreviewState s = state;
                            s.imageOrder = order;
                            s.imageRotation = rotation;
                            s.duplex = duplex;
                            s.monochrome = mono;
                            // The three low bits of the counter are the three icons: 5 is binary
                            // 101, which gives header/footer and form overlay without the
                            // watermark.
                            s.headerFooter = overlays & 4 ? 1 : 0;
                            s.watermark = overlays & 2 ? 1 : 0;
                            s.formOverlay = overlays & 1 ? 1 : 0;
                            CBitmapLayers layers;
                            BuildFinishingLayers(s, pdlKind, layers);
                            for (const std::unique_ptr<CBitmapLayer>& layer : layers) Hold(layer->bitmapId);
                        }
    }

    void Hold(INT id)
    {
        // Each id is looked up in the library once; later uses take the remembered answer, which
        // matters with hundreds of pictures for each combination.
        const auto [known, fresh] = held.emplace(id, false);
        if (fresh)
            known->second = data.FindResourceModule(libraries, static_cast<WORD>(id), RT_BITMAP) != nullptr;
        if (!known->second) missing.insert(id);
    }

    plvtest::CSampleModel sample;
    CLayoutHandler layout;
    std::unique_ptr<CResourceHandler> resources;
    // Declared after the model, the layout and the resources, so it is destroyed before the
    // objects whose addresses it was given.
    CDataMgr data;
    std::u16string libraries;
    std::map<INT, bool> held;
    std::set<INT> missing;
};

// Ids come out in ascending order, each followed by a space: {40, 12} reads "12 40 ".
std::string Listed(const std::set<INT>& ids)
{
    std::string text;
    for (INT id : ids) text += std::to_string(id) + " ";
    return text;
}

TEST_F(CSamplePreviewTest, EverySettingOfTheSampleIsDrawnFromBitmapsItsLayoutLibraryHolds)
{
    const CAxis orientation{"Orientation", {"Portrait", "Landscape"}};
    const CAxis pages{"MultipleUp", {"None", "2Up", "4Up", "6Up", "8Up", "9Up", "16Up", "32Up"}};
    const CAxis mixed{"EnableMixSizePrint", {"False", "True"}};
    // The sheet with its pages, staples and holes in every place the sample offers.
    sample.Set("PageLayout", "None");
    // 2*8*2*3*4*3 = 1152 combinations, each with the full set of variants from Check.
    ForEach({orientation, pages, mixed, {"StapleInMenu", {"Off", "Staple2", "Staple4"}},
             {"2Staple", {"P_L_L_T", "P_T_L_R", "P_B_L_L", "P_R_L_B"}},
             {"PunchHoleInMenu", {"None", "2Hole", "4Hole"}}},
            0, [&] { Check(); });
    // A single staple takes its position from a feature of its own, "1Staple", so it is walked
    // apart from the pairs.
    ForEach({orientation, pages, {"StapleInMenu", {"Staple1"}},
             {"1Staple", {"P_TL_L_TL", "P_TL_L_TR", "P_BL_L_TL", "P_TR_L_BR", "P_BR_L_BL"}}},
            0, [&] { Check(); });
    // The walks end on Staple1 and 4Hole, which would otherwise carry over into the posters and
    // booklets.
    sample.Set("StapleInMenu", "Off");
    sample.Set("PunchHoleInMenu", "None");
    // Posters and booklets, on each kind of printer.
    sample.Set("PageLayout", "Poster");
    ForEach({orientation, {"PosterMode", {"2x2", "3x3", "4x4"}}}, 0, [&] { Check(); });
    sample.Set("PageLayout", "Booklet");
    ForEach({orientation, pages, {"PDLKind", {"PCL", "KVL"}}, {"BindEdge", {"LeftTop", "RightBottom"}},
             {"Divide", {"NoSubsets", "AutoSubsets"}}},
            0, [&] { Check(); });
    // The booklet walk ends on KVL, so the printer kind is set back before the icons are checked.
    sample.Set("PDLKind", "PCL");
    sample.Set("PageLayout", "None");
    // The icons of collation, inserts and folding.
    ForEach({orientation, {"Collate", {"On", "Off"}}, {"OHPInsertEnabled", {"Off", "On"}},
             {"OHPInsertPrint", {"Blank", "Printed"}}},
            0, [&] { Check(); });
    ForEach({mixed,
             {"FoldingType",
              {"Off", "BiFoldSingleInside", "BiFoldSingleOutside", "BiFoldMutiple", "BiFoldAndStapleMultiple",
               "CTriFoldSingleInside", "CTriFoldSingleOutside", "ZTriFoldSingleInside", "ZTriFoldSingleOutside"}},
             {"ZFoldHalfSheet", {"Off", "On"}}, {"ZFoldHalfSheetOrientation", {"LeftBind", "RightBind"}}},
            0, [&] { Check(); });

    // Counts the distinct ids that were looked up, found or not. Without it a run that drew
    // nothing would pass, since the set of missing bitmaps would be empty too.
    EXPECT_GT(held.size(), 300u) << "the settings reach most rows of the tables";
    EXPECT_TRUE(missing.empty()) << "bitmaps the library lacks: " << Listed(missing);
}

} // namespace
} // namespace Zqpf
