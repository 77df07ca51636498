/*
 * Tests a device description that answers queries from an image built out of a parsed DXD tree,
 * either the sample model's file or a short text given in the test. Queries start from an entry
 * handle, or from null for the top level, and pick entries by keyword, value or position; the
 * checks cover the answers, the result codes and the outputs that must stay unwritten. Handles,
 * table indexes and cached value lists are cross-checked against each other, often by pointer,
 * because values are strings held by the image. Further tests run the base class alone, and the
 * last one lets several threads fill the caches of one description and compares their answers with
 * those of a single thread.
 */
#include "framework/description/CDeviceDescription_PlugIn_bin.h"

#include "framework/description/CDXDAccess.h"
#include "framework/description/CDxdTree.h"

#include "platform/errors.h"
#include "platform/paths.h"
#include "platform/testing/testing.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using Zqpf::CDeviceDescription_PlugIn;
using Zqpf::CDeviceDescription_PlugIn_bin;
using Zqpf::CDxdEntryHandle;
using Zqpf::CDxdImage;
using Zqpf::CDxdTree;
using Strings = std::list<std::string>;

// Builds a description from DXD text, so that a test can show the exact blocks it depends on. The
// tree is a local and is gone on return; what the description keeps must come from the image built
// from it.
std::unique_ptr<CDeviceDescription_PlugIn_bin> FromText(std::string_view text)
{
    CDxdTree tree;
    // The bytes go in with an explicit length, so an empty text is simply a span of length zero.
    // The path only accompanies the text; the content comes from the argument.
    tree.LoadText({reinterpret_cast<const BYTE*>(text.data()), text.size()}, u"C:\\m\\test.dxd");
    return std::make_unique<CDeviceDescription_PlugIn_bin>(CDxdImage(tree));
}

// Loads the sample model afresh on each call. Two calls share no description and so no cached
// lists, which the thread test relies on to start each round with nothing cached.
std::unique_ptr<CDeviceDescription_PlugIn_bin> SampleModel()
{
    // The path is built from the source directory, so the tests need the source tree at run time.
    // The converted string is a temporary that lives until the constructor has finished with it.
    const CDxdTree tree(
        PlvWindowsPath(std::string(PLV_SOURCE_DIR) + "/models/aurora_c4530/AURC4530.dxd").c_str());
    return std::make_unique<CDeviceDescription_PlugIn_bin>(CDxdImage(tree));
}

// The values of the sample model's top-level *Feature: entries, in file order. The order counts:
// the list is compared element by element with what the queries return, position 2 must be
// PaperSize, and the size serves as the first position past the last match. A feature added to the
// model must be added here at the same place.
const std::vector<std::string> kFeatures = {
    "RESDLL",
    "PDLKind",
    "PaperSize",
    "Orientation",
    "InputBin",
    "CustomPageWidth",
    "CustomPageLength",
    "SelectedFormName",
    "SelectedFormType",
    "pfsst_DisplayUserSize",
    "OutputPaperSize",
    "FitToNewPage",
    "SelectedOutputFormCRC",
    "SelectedLocalFormWidth",
    "SelectedLocalFormLength",
    "OutputBin",
    "StapleInMenu",
    "PunchHoleInMenu",
    "MailboxNumber",
    "OutputMethod",
    "Duplex",
    "MultipleUp",
    "SheetMarks",
    "ApplicationZoom",
    "SpecifyZoomValue",
    "Copies",
    "OutputColor",
    "GrayTolerance",
    "Resolution",
    "SecurePrint",
    "ApplicationSpecifyDmColor",
    "MetafileSpool",
    "DocEventCreateJobType",
    "DocPropFileName",
    "PrinterPreference",
    "AccountMode",
    "AccountID_Admin",
    "JobOwnerNamePassword_Admin",
    "SleepModeTimer",
    "UserCode",
    "UserCodePassword",
    "SecurePrintPIN",
    "JobOwnerName",
    "AccountConfiguration",
    "PrintAccountUserName",
    "PrintAccountUserName2",
    "AccountUserName",
    "UserNameKind2",
    "NotificationEmail",
    "JobEndNotify",
    "AccountPopup",
    "PopupUserName",
    "WatermarkName",
    "WatermarkOptions",
    "WatermarkFirstPageOnly",
    "wmName",
    "wmType",
    "wmText",
    "wmBitmap",
    "wmTimeFormat",
    "wmLogfont",
    "wmColor",
    "wmAngle",
    "wmDensity",
    "wmScale",
    "wmPosition",
    "wmHorizontal",
    "wmVertical",
    "wmRepeatOnWholePage",
    "wmBorder",
    "WaterMarkDefaultList",
    "HFUserNameToPrint",
    "HFUserIDToPrint",
    "HFDocNameToPrint",
    "HFPageNumberToPrint",
    "HFDateToPrint",
    "HFTimeToPrint",
    "HFUserNamePosition",
    "HFUserIDPosition",
    "HFDocNamePosition",
    "HFPageNumberPosition",
    "HFDatePosition",
    "HFTimePosition",
    "HFFont",
    "HFFontBold",
    "HFFontItalic",
    "HFFontColor",
    "HFFontSize",
    "DelayedPrintTime",
    "MailboxPassword",
    "JobOwnerNamePassword_Popup",
    "BillingIDPassword_Admin",
    "BillingIDPassword_Popup",
    "SpecialPagesSummary",
    "pfsst_QULB_SpecialPages",
    "CoverPrintingOptions",
    "InsertOptions",
    "SPTray8Inserter",
    "SPPaperType",
    "SPPaperColor",
    "SPPaperSize",
    "CoverOptions",
    "BackCoverPrintingOptions",
    "SPPaperSize2nd",
    "SPPaperColor2nd",
    "SPPaperType2nd",
    "SPTray8Inserter2nd",
    "Units",
    "SPCustomPageWidth",
    "SPCustomPageLength",
    "SPCustomPageWidth2nd",
    "SPCustomPageLength2nd",
    "InsertQuantity",
    "ExceptionDuplex",
    "TonerSave",
    "SettingName",
    "pfsst_TonerSave",
    "Quenlia",
    "LaunchWebBrowser",
    "SpecifyURL",
    "UseDocumentMonitor",
    "MailboxTray",
    "pfsst_RQ4520",
    "EGSIName",
    "CHHYName",
    "HardDisk",
    "RamDisk",
    "FaxModule",
    "FaxKit2",
    "MinDigitPasscode",
    "FileNameOneTime",
    "AccountPopup_User",
    "AccountPopup_Admin",
    "SelectAccountingID",
    "JobOwnerName_LoginName",
    "RetrieveDocType",
    "RetrieveDocName",
    "FormName",
    "FormOverlay",
    "FormOverlayName",
    "FormFolderPath",
    "FaxCoverLayout",
    "FaxSenderCode",
    "FaxDestinationList",
    "FaxUrgency",
    "FaxReplyRequest",
    "FaxDialPrefix",
    "FaxOneCoverForAll",
    "FaxSenderName",
    "FaxSenderAddress",
    "FaxSenderPhone",
    "FaxSenderFax",
    "FaxPrefixOutsideLine",
    "FaxPrefixInternational",
    "FaxDocumentPath",
    "Watermark",
    "TrayComposition",
    "Finisher",
    "PunchUnit",
    "InstalledMemory",
    "DeviceAddress",
    "NetworkAddress",
    "CommunityName",
    "AutoConfiguration",
    "DuplexOption",
    "CapsOtherChanged",
    "CapsInputBinsChanged",
    "CapsExtentChanged",
    "CapsPapersChanged",
    "HCFTray",
    "PaperSize_Tray1",
    "PaperDirection_Tray1",
    "PaperType_Tray1",
    "PaperWidth_Tray1",
    "PaperLength_Tray1",
    "PaperColor_Tray1",
    "PaperSize_Tray2",
    "PaperDirection_Tray2",
    "PaperType_Tray2",
    "PaperWidth_Tray2",
    "PaperLength_Tray2",
    "PaperColor_Tray2",
    "PaperSize_Tray3",
    "PaperDirection_Tray3",
    "PaperType_Tray3",
    "PaperWidth_Tray3",
    "PaperLength_Tray3",
    "PaperColor_Tray3",
    "PaperSize_Tray4",
    "PaperDirection_Tray4",
    "PaperType_Tray4",
    "PaperWidth_Tray4",
    "PaperLength_Tray4",
    "PaperColor_Tray4",
    "PaperSize_Tray5",
    "PaperDirection_Tray5",
    "PaperType_Tray5",
    "PaperWidth_Tray5",
    "PaperLength_Tray5",
    "PaperColor_Tray5",
    "PaperSize_Tray6",
    "PaperDirection_Tray6",
    "PaperType_Tray6",
    "PaperWidth_Tray6",
    "PaperLength_Tray6",
    "PaperColor_Tray6",
    "PaperSize_Tray7",
    "PaperDirection_Tray7",
    "PaperType_Tray7",
    "PaperWidth_Tray7",
    "PaperLength_Tray7",
    "PaperColor_Tray7",
    "pfsst_FeatureSet",
    "GetTrayInfomation",
    "BiDirectionalCommunication",
    "ValidTray",
    "SWSupportInfo_PUFC",
    "InstallableOptionList",
    "HardDisk_ADC",
    "ADCResult",
    "pfsst_ADCInputTrayPattern",
    "Custom01_CustomName",
    "Custom02_CustomName",
    "Custom03_CustomName",
    "Custom04_CustomName",
    "Custom05_CustomName",
    "Custom_PaperType01_CustomName",
    "Custom_PaperType02_CustomName",
    "Custom_PaperType03_CustomName",
    "Custom_PaperType04_CustomName",
    "Custom_PaperType05_CustomName",
    "HolePunchingSettings",
    "PJLInfo",
    "pfsst_PJLUTF8",
    "AccountingSystem",
    "AccountIDSelection",
    "SpecifyJobOwnerName_User",
    "JobOwnerName_User",
    "JobOwnerNamePassword_User",
    "AccountID_User",
    "DomainID_User",
    "BillingID_User",
    "BillingIDPassword_User",
    "JobType",
    "SecurePrintUserID",
    "SecurePrintPasscode",
    "BannerSheet",
    "DeviceSidePreview",
    "LineWeightAdjustment",
    "PageLayout",
    "PosterMode",
    "pfsst_DeviceType",
    "pfsst_FeedDirection",
    "BypassFeedOrientation",
    "PaperType",
    "BypassPaperType",
    "SubstituteTray",
    "InterposerSeparator",
    "InterposerSeparatorPlace",
    "InterposerSeparatorTray",
    "InterposerEndSheet",
    "InterposerEndSheetTray",
    "InterposerInsert",
    "InterposerInsertTray",
    "InterposerInsertSheet1",
    "InterposerInsertSheet2",
    "InterposerInsertSheet3",
    "InterposerInsertSheet4",
    "InterposerInsertSheet5",
    "InterposerInsertSheet6",
    "InterposerInsertSheet7",
    "InterposerInsertSheet8",
    "InterposerInsertSheet9",
    "InterposerInsertSheet10",
    "InterposerInsertSheet11",
    "InterposerInsertSheet12",
    "InterposerInsertSheet13",
    "InterposerInsertSheet14",
    "InterposerInsertSheet15",
    "InterposerInsertSheet16",
    "InterposerInsertSheet17",
    "InterposerInsertSheet18",
    "InterposerInsertSheet19",
    "InterposerInsertSheet20",
    "Separators",
    "SeparatorOptions",
    "OHPPaperTray",
    "OHPInsertEnabled",
    "OHPInsertPrint",
    "PaperColor",
    "SkipBlankPages",
    "Margins",
    "EnableMixSizePrint",
    "MixPageSize_RM",
    "pfsst_MixSizeSettingPattern",
    "FitToOrientation",
    "BindPosition",
    "Collate",
    "DeviceCollate",
    "MixPageOrientation",
    "MarginsEntryList",
    "MarginsEntry1_PaperSize",
    "MarginsEntry1_Left",
    "MarginsEntry1_Top",
    "MarginsEntry1_Right",
    "MarginsEntry1_Bottom",
    "MarginsEntry2_PaperSize",
    "MarginsEntry2_Left",
    "MarginsEntry2_Top",
    "MarginsEntry2_Right",
    "MarginsEntry2_Bottom",
    "MarginsEntry3_PaperSize",
    "MarginsEntry3_Left",
    "MarginsEntry3_Top",
    "MarginsEntry3_Right",
    "MarginsEntry3_Bottom",
    "MarginsEntry4_PaperSize",
    "MarginsEntry4_Left",
    "MarginsEntry4_Top",
    "MarginsEntry4_Right",
    "MarginsEntry4_Bottom",
    "MarginsEntry5_PaperSize",
    "MarginsEntry5_Left",
    "MarginsEntry5_Top",
    "MarginsEntry5_Right",
    "MarginsEntry5_Bottom",
    "MarginsEntry6_PaperSize",
    "MarginsEntry6_Left",
    "MarginsEntry6_Top",
    "MarginsEntry6_Right",
    "MarginsEntry6_Bottom",
    "Margins_Left",
    "Margins_Top",
    "Margins_Right",
    "Margins_Bottom",
    "PageOrder",
    "PassThrough",
    "1Staple",
    "2Staple",
    "FoldingType",
    "OffsetStacking",
    "CenterMargin",
    "ZFoldHalfSheet",
    "ZFoldHalfSheetOrientation",
    "SquareFold",
    "Strength",
    "BookletFinishing",
    "BookletLayout",
    "BookletOutputPaperSize",
    "BookletFitToNewPage",
    "Divide",
    "MaxBookletNumber",
    "SheetsPerSubsets",
    "BindEdge",
    "BookletTrim",
    "TrimWidth",
    "BookletCreep",
    "CreepPaperThickness",
    "NormalPaperCreepSize",
    "ThickPaperCreepSize",
    "CreepSize",
    "CreepMarginSize",
    "SaddleStaple",
    "StandardPaperSize",
    "ImageOrder",
    "ImageRotation",
    "MirroringImage",
    "MarginShiftPosition",
    "BindingMarginEdge",
    "BindingMarginFront",
    "BindingMarginBack",
    "PageFrame",
    "PageShift",
    "PageShiftRight",
    "PageShiftDown",
    "pfsst_ImagerType",
    "GraphicsMode",
    "ImageAdjustmentMode",
    "ImageQuality",
    "ImageCompression",
    "ImageType",
    "Screen",
    "GuaranteePrint",
    "HalftonePrint",
    "Vireolume",
    "BarcodeMode",
    "ProfileInputImage",
    "FontSetupNotAppFontSize",
    "TrueTypeDownloadFormat",
    "GradationCorrection",
    "Sharpness",
    "OutputPSLevel",
    "pfsst_PJLJobInfoCommentExtention",
    "LowDensity_Cyan",
    "MiddleDensity_Cyan",
    "HighDensity_Cyan",
    "LowDensity_Magenta",
    "MiddleDensity_Magenta",
    "HighDensity_Magenta",
    "LowDensity_Yellow",
    "MiddleDensity_Yellow",
    "HighDensity_Yellow",
    "LowDensity_Black",
    "MiddleDensity_Black",
    "HighDensity_Black",
    "ProColorTemperature",
    "ProGammaCorrection",
    "DualColorPrint",
    "DualColorHue",
    "EdgeSmoothing",
    "FineLineMode",
    "BitmapSmoothing",
    "UniversalEmphasisPrint",
    "DualColorMode",
    "TransparentProcessMethod",
    "CurrentDisplay",
    "HotKeyTable",
    "DecimalComma",
    "IsHelpHotKeyDown",
    "IsDefultCancelBtnDown",
    "IsEnableChangeHF",
    "IsNewWatermark",
    "IsOpenPosterBookletDialog",
    "IsOpenAdvancedTraySelection",
    "IsOpenEdgeErasePropPage",
    "pfsst_UseToolTip",
    "pfsst_UseComboBoxExtension",
    "IsIEProtectedProcess",
    "OpenFinishingPresets",
    "OpenSecurePrint",
    "OpenAccounting",
    "OpenDeviceAddress",
    "InvokeBidi",
    "BidiLinkPicture",
    "CorporationLogo",
    "Help",
    "Defaults",
    "OK",
    "Cancel",
    "FinishingPreview",
    "PaperGroupTitle",
    "InstalledOptionsTitle",
    "AboutModelName",
    "AboutDescription",
    // The favourites.
    "FavoriteDefaultList",
    "FavoriteCurrentSelName",
    "IsFavoriteChanged",
    "Favorites",
    "SelectFavoriteName",
    "IsOpenAddCoversDialog",
    "IsOpenAddInsertsDialog",
    "IsOpenAddExceptionsDialog",
    "OpenAddCovers",
    "OpenAddInserts",
    "OpenAddExceptions",
    "IncreasePageOrder",
    "DecreasePageOrder",
    "SpecialPagesDelete",
    "SpecialPagesDeleteAll",
    "SpecialPagesUndo",
    "AddFrontCover",
    "FrontCoverTray",
    "AddBackCover",
    "BackCoverTray",
    "InsertSeparators",
    "SeparatorTray",
    "InterposerPaperType",
    "NumberInSequence",
    "CoilPunch",
    "Parentheses_Left",
    "Parentheses_Right",
    "BiFoldSingleTitle",
    "BiFoldMultipleTitle",
    "CTriFoldSingleTitle",
    "ZTriFoldSingleTitle",
    "MixSizeInfo_A",
    "MixSizeInfo_B",
    "MixPairedSize",
    "IsOpenMixSizeDialog",
    "SelectPaper",
    "SelectFinishing",
    "LoadSetting",
    "OpenMixedSizeSettings",
    "OpenTransparencySeparators",
    "OpenSeparatorsCovers",
    "CustomFormName",
    "CustomFormWidth",
    "CustomFormLength",
    "ShareCustomForm",
    "AddCustomForm",
    "CustomFormListView",
    "CustomFormSizeInfo",
    "SaveCustomForm",
    "DeleteCustomForm",
    "PaperType_CustomForm",
    "IsSelectCommonForm",
    "IsCustomDlgReadyToClose",
    // The special-page dialogs.
    "InsertPages",
    "ExceptionPages",
    "SPPaperSizeNoChange",
    "SPPaperColorNoChange",
    "SPPaperTypeNoChange",
    "ExceptionDuplexNoChange",
    "OpenSPAdvancedPaperSelection",
    "OpenSPAdvancedPaperSelection2nd",
    "SPCoverSelectPaper",
    "SPBackCoverSelectPaper",
    "SPInsertSelectPaper",
    "SPExceptionSelectPaper",
    "SPPaperInDevice",
    "SPPaperNoChange",
    // The Advanced tab.
    "OpenVersions",
    "ActSetup",
    "OffsetStackingSettings",
    "PaperTraySelectionMethod",
    "FinisherSummaryA",
    "FinisherSummaryB",
    "SaveSetting",
    "EditSetting",
    "FavoriteNameEdit",
    "FavoriteCommentEdit",
    "FavoriteUp",
    "FavoriteDown",
    "FavoriteDelete",
    "OpenFavoriteFileRead",
    "OpenFavoriteFileSave",
    "OpenEditSetting",
    // The favourites export file's dialogs.
    "FavoriteFileType",
    "FavoriteFileFilter",
    "FavoriteFileReadTitle",
    "FavoriteFileSaveTitle",
    // The favourites' save dialogs.
    "SettingNameSelect",
    "DeleteSetting",
    "FavoriteNameSelect",
    "FavoriteCommentSave",
    "OpenSaveSetting",
    // The layout tab and the layout dialogs.
    "OpenBookletFinishing",
    "LayoutPicture",
    "DrawOutlines",
    "PosterCropMarks",
    "SeparatorLocations",
    "SeparatorLocation01",
    "SeparatorLocation02",
    "SeparatorLocation03",
    "SeparatorLocation04",
    "SeparatorLocation05",
    "SeparatorLocation06",
    "SeparatorLocation07",
    "SeparatorLocation08",
    "SeparatorLocation09",
    "SeparatorLocation10",
    "SeparatorLocation11",
    "SeparatorLocation12",
    "SeparatorLocation13",
    "SeparatorLocation14",
    "SeparatorLocation15",
    "SeparatorLocation16",
    "SeparatorLocation17",
    "SeparatorLocation18",
    "SeparatorLocation19",
    "SeparatorLocation20",
    "IsOpenSeparatorsCoversDialog",
    "IsOpenBookletCreationDialog",
    "IsOpenTrimmerSquareFoldDialog",
    "IsOpenTransparencySeparatorsDialog",
    "IsOpenFoldingDialog",
    // The watermark tab.
    "NewWatermark",
    "EditWatermark",
    "DeleteWatermark",
    "wmPreview",
    "wmPreviewPaperSize",
    "wmPreviewOrientation",
    "wmPreviewInColor",
    // The special-page rule switches.
    "SP_CNST_7031",
    "SP_CNST_8975",
    "SP_CNST_6589",
    "SP_CNST_6586",
    "SP_CNST_6595",
    "SP_CNST_6598",
    "SP_CNST_6601",
    "SP_CNST_6604",
    "SP_CNST_7019",
    "SP_CNST_6646_2HOLES",
    "SP_CNST_7110_2HOLES",
    "SP_CNST_6868",
    "SP_CNST_7645",
    "SP_CNST_6851",
    "SP_CNST_6852",
};

// Gives each test its own description of the sample model. GoogleTest creates a new fixture object
// for each test, so lists cached by one test cannot influence another.
class CDeviceDescriptionTest : public ::testing::Test
{
protected:
    void SetUp() override { m_d = SampleModel(); }

    // Looks up a top-level feature by name. A failed lookup is reported with the name but does not
    // stop the test, because EXPECT is used in a function that returns a value, where ASSERT would
    // not compile; the caller then goes on with whatever the handle holds.
    CDxdEntryHandle Feature(const char* name) const
    {
        CDxdEntryHandle h;
        EXPECT_EQ(m_d->FindEntryByValue(nullptr, &h, "*Feature:", name), S_OK) << name;
        return h;
    }
    std::string Nth(const CDxdEntryHandle* parent, const char* keyword, DWORD n) const
    {
        // Set to null and zero first, so that a call which reports success without writing them
        // cannot pass on leftovers.
        const char* value = nullptr;
        DWORD length = 0;
        if (m_d->GetNthValue(parent, &value, &length, keyword, n) != S_OK) return "<none>";
        // The reported length includes the terminating null: "Ledger" has 6 characters and must
        // give 7. Code that copies a value by this length therefore copies the terminator too.
        EXPECT_EQ(length, std::strlen(value) + 1);
        return value;
    }

    // Owns the description under test. Value pointers and cached lists obtained from it refer to
    // storage it holds, so they are used only while the fixture is alive.
    std::unique_ptr<CDeviceDescription_PlugIn_bin> m_d;
};

// Checks that the ways to reach an entry agree: listing all matches, taking one by position,
// looking one up by value, and going through table indexes.
TEST_F(CDeviceDescriptionTest, FindsEntriesByKeywordValueAndPosition)
{
    std::list<CDxdEntryHandle> features;
    // A null parent stands for the top-level list. Only entries of that list are returned, not
    // those in nested blocks.
    ASSERT_EQ(m_d->FindEntries(nullptr, "*Feature:", &features), S_OK);
    std::vector<std::string> names;
    for (const CDxdEntryHandle& h : features) names.push_back(m_d->GetEntryValue(&h));
    EXPECT_EQ(names, kFeatures);

    CDxdEntryHandle third;
    // Positions start at 0 and count matching entries only: RESDLL is 0, PDLKind is 1 and
    // PaperSize is 2.
    ASSERT_EQ(m_d->FindEntry(nullptr, &third, "*Feature:", 2), S_OK);
    EXPECT_STREQ(m_d->GetEntryValue(&third), "PaperSize");
    // Handles compare by content, so the same entry found in two ways gives equal handles. This
    // makes a handle usable as an identity for its entry.
    EXPECT_EQ(third, *std::next(features.begin(), 2));
    EXPECT_EQ(third.reserved, 0u);

    const CDxdEntryHandle paper = Feature("PaperSize");
    EXPECT_EQ(paper, third);
    CDxdEntryHandle duplex;
    // The parent is PaperSize, which holds options and no feature named Duplex, and the lookup
    // still succeeds. This applies to looking up a *Feature: by value; FindEntry by position does
    // respect its parent, as the table of failing calls shows.
    ASSERT_EQ(m_d->FindEntryByValue(&paper, &duplex, "*Feature:", "Duplex"), S_OK)
        << "features are found at the top level whatever the parent";
    EXPECT_EQ(duplex, Feature("Duplex"));

    CDxdEntryHandle a4, letter;
    // Options, unlike features, are looked up in the block of the given parent, so the same option
    // name can occur under several features without being confused.
    ASSERT_EQ(m_d->FindEntryByValue(&paper, &a4, "*Option:", "A4"), S_OK);
    EXPECT_EQ(Nth(&a4, "*GPDKeywordMap:", 0), "A4");
    EXPECT_EQ(Nth(&a4, "*rcNameID:", 0), "RESDLL.StringRes.1102");
    // Position 5 is the sixth *Option: entry and not the sixth child. The block's first child is a
    // name reference, so counting children instead of matches would give another entry.
    ASSERT_EQ(m_d->FindEntry(&paper, &letter, "*Option:", 5), S_OK);
    EXPECT_STREQ(m_d->GetEntryValue(&letter), "Letter");
    EXPECT_EQ(Nth(&paper, "*Option:", 5), "Letter");
    EXPECT_EQ(Nth(&paper, "*Option:", 7), "Ledger");
    EXPECT_EQ(Nth(&paper, "*Option:", 8), "SpecifySize");
    // The feature has nine options at positions 0 to 8, so 9 is the first position that must fail.
    EXPECT_EQ(Nth(&paper, "*Option:", 9), "<none>");
    EXPECT_EQ(Nth(nullptr, "*ModelName:", 0), "PLV Aurora C4530 MFP");
    EXPECT_EQ(Nth(nullptr, "*RegSubKey:", 0), "PLV\\Aurora C4530 MFP");
    EXPECT_EQ(Nth(nullptr, "*Option:", 0), "<none>") << "options are not top-level entries";

    // Entry indexes and values by index agree with the handles.
    EXPECT_STREQ(m_d->GetValueByIndex(a4.index), "A4");
    // The result is an index into the table of entries, not a position within the block, so it can
    // be passed straight to GetValueByIndex.
    const DWORD first = m_d->GetFirstChildIndex(&paper);
    EXPECT_STREQ(m_d->GetValueByIndex(first), "RESDLL.StringRes.1100") << "the feature's first child";
    // The top-level list starts at index 1. That leaves index 0 free to mean that there is no
    // entry or no list.
    EXPECT_EQ(m_d->GetFirstChildIndex(nullptr), 1u);
    CDxdEntryHandle child;
    ASSERT_TRUE(m_d->GetFirstChild(&paper, &child));
    EXPECT_EQ(child.index, first);
    // The handle form must follow the index form for the null parent as well, giving the first
    // entry of the whole description.
    ASSERT_TRUE(m_d->GetFirstChild(nullptr, &child));
    EXPECT_EQ(child.index, 1u);
    EXPECT_STREQ(m_d->GetEntryValue(&child), "1.2") << "*DXDSpecVersion:";

    const char* value = nullptr;
    DWORD length = 0;
    // Reads a value through a handle that is already known. The length again counts the
    // terminator, so "A4" gives 3, and the pointer must equal the one obtained by index, which
    // shows that no copy was made.
    ASSERT_EQ(m_d->GetValueAndLength(&a4, &value, &length), S_OK);
    EXPECT_STREQ(value, "A4");
    EXPECT_EQ(length, 3u);
    EXPECT_EQ(value, m_d->GetValueByIndex(a4.index)) << "values are the image's own strings";
}

// Runs one table of calls that mostly fail and checks both the code and that no output was
// written. The codes are not uniform, and callers may tell them apart, so a change to a single row
// is a change in behaviour.
TEST_F(CDeviceDescriptionTest, AnswersMissingAndBadArgumentsWithTheirCodes)
{
    const CDxdEntryHandle paper = Feature("PaperSize");
    // Index 0 is the value for no entry. It is a different case from a null handle pointer, which
    // means the top level.
    const CDxdEntryHandle none{0, 0};
    const CDxdEntryHandle beyond{0, 1000000};
    // The index 777 is a marker. It is checked after each call, so a lookup that clears or half
    // fills its output before failing is caught.
    CDxdEntryHandle out{0, 777};
    std::list<CDxdEntryHandle> handles;
    Strings strings;
    CDeviceDescription_PlugIn::ValueList list = nullptr;
    DWORD count = 0;
    // Text and length carry markers as well, so a failing value query must leave both as the
    // caller set them.
    const char* value = "untouched";
    DWORD length = 99;
    // In the Find and GetValues calls a null argument gives E_FAIL and an empty keyword
    // E_INVALIDARG, while GetNthValue answers E_INVALIDARG for both. Listing all matches of an
    // unknown keyword is a success with no results, but asking for one entry of it fails. By
    // value, an unknown feature gives E_FAIL and an unknown option E_INVALIDARG. "*Feature"
    // without its colon finds nothing, since a lookup by position needs the whole keyword.
    struct Row
    {
        const char* name;
        // The lambdas capture the locals above by reference and run only in the loop below, so all
        // rows share the same outputs. A call that writes to one of them fails its own row and
        // leaves the mark for the rows after it.
        std::function<HRESULT()> call;
        HRESULT expected;
    } rows[] = {
        {"FindEntries without keyword", [&] { return m_d->FindEntries(nullptr, nullptr, &handles); }, E_FAIL},
        {"FindEntries without out", [&] { return m_d->FindEntries(nullptr, "*Feature:", nullptr); }, E_FAIL},
        {"FindEntries, empty keyword", [&] { return m_d->FindEntries(nullptr, "", &handles); }, E_INVALIDARG},
        {"FindEntries, unknown keyword", [&] { return m_d->FindEntries(nullptr, "*Nothing:", &handles); },
         S_OK},
        {"GetValues without keyword", [&] { return m_d->GetValues(nullptr, &strings, nullptr, false); },
         E_FAIL},
        {"GetValues without out", [&] { return m_d->GetValues(nullptr, nullptr, "*Feature:", false); },
         E_FAIL},
        {"GetValues, empty keyword", [&] { return m_d->GetValues(nullptr, &strings, "", true); },
         E_INVALIDARG},
        {"GetValuesCached without keyword",
         [&] { return m_d->GetValuesCached(nullptr, &list, &count, nullptr, false); }, E_FAIL},
        {"GetValuesCached without out",
         [&] { return m_d->GetValuesCached(nullptr, nullptr, &count, "*Feature:", false); }, E_FAIL},
        {"GetValuesCached without count",
         [&] { return m_d->GetValuesCached(nullptr, &list, nullptr, "*Feature:", false); }, E_FAIL},
        {"FindEntryByValue without out",
         [&] { return m_d->FindEntryByValue(nullptr, nullptr, "*Feature:", "Duplex"); }, E_FAIL},
        {"FindEntryByValue without keyword",
         [&] { return m_d->FindEntryByValue(nullptr, &out, nullptr, "Duplex"); }, E_FAIL},
        {"FindEntryByValue without value",
         [&] { return m_d->FindEntryByValue(nullptr, &out, "*Feature:", nullptr); }, E_FAIL},
        {"FindEntryByValue, empty keyword", [&] { return m_d->FindEntryByValue(nullptr, &out, "", "x"); },
         E_INVALIDARG},
        {"FindEntryByValue, unknown feature",
         [&] { return m_d->FindEntryByValue(nullptr, &out, "*Feature:", "Stapler"); }, E_FAIL},
        {"FindEntryByValue, unknown option",
         [&] { return m_d->FindEntryByValue(&paper, &out, "*Option:", "A0"); }, E_INVALIDARG},
        {"FindEntryByValue, unknown keyword",
         [&] { return m_d->FindEntryByValue(&paper, &out, "*Nothing:", "A4"); }, E_INVALIDARG},
        {"FindEntryByValue under handle 0",
         [&] { return m_d->FindEntryByValue(&none, &out, "*Option:", "A4"); }, E_INVALIDARG},
        {"FindEntry without out", [&] { return m_d->FindEntry(nullptr, nullptr, "*Feature:", 0); }, E_FAIL},
        {"FindEntry without keyword", [&] { return m_d->FindEntry(nullptr, &out, nullptr, 0); }, E_FAIL},
        {"FindEntry, empty keyword", [&] { return m_d->FindEntry(nullptr, &out, "", 0); }, E_INVALIDARG},
        {"FindEntry, unknown keyword", [&] { return m_d->FindEntry(nullptr, &out, "*Nothing:", 0); },
         E_INVALIDARG},
        {"FindEntry, a keyword by its prefix", [&] { return m_d->FindEntry(nullptr, &out, "*Feature", 0); },
         E_INVALIDARG},
        {"FindEntry beyond the matches",
         [&] { return m_d->FindEntry(nullptr, &out, "*Feature:", DWORD(kFeatures.size())); }, E_INVALIDARG},
        {"FindEntry under handle 0", [&] { return m_d->FindEntry(&none, &out, "*Feature:", 0); },
         E_INVALIDARG},
        {"FindEntry under an entry beyond the table",
         [&] { return m_d->FindEntry(&beyond, &out, "*Feature:", 0); }, E_INVALIDARG},
        {"GetNthValue without value",
         [&] { return m_d->GetNthValue(nullptr, nullptr, &length, "*ModelName:", 0); }, E_INVALIDARG},
        {"GetNthValue without keyword",
         [&] { return m_d->GetNthValue(nullptr, &value, &length, nullptr, 0); }, E_INVALIDARG},
        {"GetNthValue, empty keyword", [&] { return m_d->GetNthValue(nullptr, &value, &length, "", 0); },
         E_INVALIDARG},
        {"GetNthValue, unknown keyword",
         [&] { return m_d->GetNthValue(nullptr, &value, &length, "*Nothing:", 0); }, E_INVALIDARG},
        {"GetNthValue beyond the matches",
         [&] { return m_d->GetNthValue(nullptr, &value, &length, "*ModelName:", 1); }, E_INVALIDARG},
        {"GetValueAndLength without handle", [&] { return m_d->GetValueAndLength(nullptr, &value, &length); },
         E_FAIL},
        {"GetValueAndLength without value", [&] { return m_d->GetValueAndLength(&paper, nullptr, &length); },
         E_FAIL},
        {"GetValueAndLength of handle 0", [&] { return m_d->GetValueAndLength(&none, &value, &length); },
         E_INVALIDARG},
        {"GetValueAndLength beyond the table",
         [&] { return m_d->GetValueAndLength(&beyond, &value, &length); }, E_INVALIDARG},
    };
    for (const Row& row : rows) {
        // Adds the row's name to failure messages; the checks below are the same lines for all
        // rows and could not be told apart otherwise.
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.call(), row.expected);
        EXPECT_EQ(out, (CDxdEntryHandle{0, 777})) << "the out handle is untouched";
        EXPECT_STREQ(value, "untouched");
        EXPECT_EQ(length, 99u);
        // This also covers the row that succeeds: an unknown keyword must add no handles even
        // though the code is S_OK.
        EXPECT_TRUE(handles.empty());
        EXPECT_TRUE(strings.empty());
    }
}

// Handle 0 names no entry and has no list; an entry beyond the table reads as nothing.
TEST_F(CDeviceDescriptionTest, EntryHandleZeroHasNoList)
{
    // The two handles enter the same loop because a handle that names no entry and one that lies
    // outside the table must be answered alike.
    const CDxdEntryHandle none{0, 0};
    // The largest 32-bit index. A bounds test that first added 1 to it in 32 bits would wrap to 0
    // and let it through, which the smaller out-of-range index used elsewhere would not reveal.
    const CDxdEntryHandle beyond{0, 0xFFFFFFFF};
    for (const CDxdEntryHandle& h : {none, beyond}) {
        SCOPED_TRACE(h.index);
        EXPECT_EQ(m_d->GetFirstChildIndex(&h), 0u);
        // The 5 is a marker: when there is no child, the output handle must be left alone.
        CDxdEntryHandle child{0, 5};
        EXPECT_FALSE(m_d->GetFirstChild(&h, &child));
        EXPECT_EQ(child.index, 5u);
        std::list<CDxdEntryHandle> handles;
        EXPECT_EQ(m_d->FindEntries(&h, "*Feature:", &handles), S_OK);
        EXPECT_TRUE(handles.empty());
        Strings values;
        // With the prefix flag, "*" matches each keyword that starts with an asterisk, so this
        // asks for all values of the list. An empty result is a success here, not an error.
        EXPECT_EQ(m_d->GetValues(&h, &values, "*", true), S_OK);
        EXPECT_TRUE(values.empty());
        CDeviceDescription_PlugIn::ValueList list = nullptr;
        // Starts at a nonzero number, so the 0 expected below must have been written by the call.
        DWORD count = 7;
        EXPECT_EQ(m_d->GetValuesCached(&h, &list, &count, "*", true), S_OK);
        // A list without values is still a real array whose first element is the null terminator.
        // Callers can loop up to that null without testing the list pointer first. ASSERT is used
        // because the next line reads the array.
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list[0], nullptr);
        EXPECT_EQ(count, 0u);
        // The two readers differ for an entry that does not exist: by handle the answer is null,
        // by index it is an empty string. Code that swaps one for the other has to change its test
        // for a missing value.
        EXPECT_EQ(m_d->GetEntryValue(&h), nullptr);
        EXPECT_STREQ(m_d->GetValueByIndex(h.index), "");
    }
    EXPECT_EQ(m_d->GetEntryValue(nullptr), nullptr);
    CDxdEntryHandle top;
    // The top-level list has a handle of its own with index 1, the same index that a null parent
    // leads to.
    EXPECT_TRUE(m_d->GetTopLevel(&top));
    EXPECT_EQ(top, (CDxdEntryHandle{0, 1}));
    // A leaf entry has no block.
    CDxdEntryHandle leaf;
    ASSERT_EQ(m_d->FindEntry(nullptr, &leaf, "*ModelName:", 0), S_OK);
    // An entry without a block reports 0, the same answer as for handle 0. An entry with an empty
    // block reports a nonzero index instead.
    EXPECT_EQ(m_d->GetFirstChildIndex(&leaf), 0u);
    EXPECT_FALSE(m_d->GetFirstChild(&leaf, &top));
}

// The text puts an empty block directly before a block with one entry. If the empty list did not
// end where it should, a search in it could run on into its neighbour's entries.
TEST(CDeviceDescriptionBlocksTest, AnEmptyBlockHoldsNothing)
{
    const auto d = FromText("*F: a {}\n*G: g {\n*X: 1\n}\n");
    CDxdEntryHandle f, g, child;
    ASSERT_EQ(d->FindEntry(nullptr, &f, "*F:", 0), S_OK);
    ASSERT_EQ(d->FindEntry(nullptr, &g, "*G:", 0), S_OK);
    // There is no child to return although the block exists. The index alone therefore does not
    // tell whether a list has entries; GetFirstChild does.
    EXPECT_FALSE(d->GetFirstChild(&f, &child));
    EXPECT_NE(d->GetFirstChildIndex(&f), 0u) << "the block exists: it starts with its list end";
    EXPECT_STREQ(d->GetValueByIndex(d->GetFirstChildIndex(&f)), "");
    // The *X: entry belongs to the second block and must not be found from the first.
    EXPECT_EQ(d->FindEntry(&f, &child, "*X:", 0), E_INVALIDARG);
    Strings values;
    EXPECT_EQ(d->GetValues(&f, &values, "*", true), S_OK);
    EXPECT_TRUE(values.empty());
    CDeviceDescription_PlugIn::ValueList list = nullptr;
    // Begins at 1, so the expected 0 proves that the count is written for an empty list too.
    DWORD count = 1;
    EXPECT_EQ(d->GetValuesCached(&f, &list, &count, "*", true), S_OK);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(list[0], nullptr);
    // The neighbouring block still gives its entry, so the empty results above are not caused by
    // text that failed to parse.
    ASSERT_TRUE(d->GetFirstChild(&g, &child));
    EXPECT_STREQ(d->GetEntryValue(&child), "1");

    // An empty description: the top-level list is empty too.
    const auto empty = FromText("");
    // The top level exists even when nothing was loaded into it, so obtaining its handle succeeds
    // and only the searches fail. Their codes are the same two as for unknown names in a filled
    // description: E_INVALIDARG by position and E_FAIL for a feature by value.
    EXPECT_TRUE(empty->GetTopLevel(&child));
    EXPECT_EQ(empty->FindEntry(nullptr, &child, "*F:", 0), E_INVALIDARG);
    EXPECT_EQ(empty->FindEntryByValue(nullptr, &child, "*Feature:", "F"), E_FAIL);
}

// Checks when two queries get the same cached list. Parent list, keyword and prefix flag together
// decide it, and identity is tested by comparing the array pointers and not their contents.
TEST_F(CDeviceDescriptionTest, CachesValueListsPerListKeywordAndPrefix)
{
    CDeviceDescription_PlugIn::ValueList first = nullptr, second = nullptr, prefixed = nullptr;
    DWORD count = 0, prefixedCount = 0;
    ASSERT_EQ(m_d->GetValuesCached(nullptr, &first, &count, "*Feature:", false), S_OK);
    ASSERT_EQ(count, kFeatures.size());
    // Compares the text, since the right side is a std::string. Where identity is meant, the test
    // compares two plain pointers instead.
    for (DWORD i = 0; i < count; ++i) EXPECT_EQ(first[i], kFeatures[i]);
    // The array has one element more than the count reports, and it is null. Both ways of looping,
    // by count and up to the null, must see the same values.
    EXPECT_EQ(first[count], nullptr);
    ASSERT_EQ(m_d->GetValuesCached(nullptr, &second, &count, "*Feature:", false), S_OK);
    EXPECT_EQ(second, first) << "the same list, not a copy";

    // The full keyword used as a prefix matches the same entries, so the counts are equal. The
    // pointers must still differ, because the flag is part of what identifies a cached list.
    ASSERT_EQ(m_d->GetValuesCached(nullptr, &prefixed, &prefixedCount, "*Feature:", true), S_OK);
    EXPECT_NE(prefixed, first) << "the prefix form is cached apart";
    EXPECT_EQ(prefixedCount, count);
    // Finds two top-level entries whose keywords begin with "*Default". The *DefaultOption:
    // entries inside the features begin the same way but are not counted, because a query covers
    // one list and does not descend into blocks.
    ASSERT_EQ(m_d->GetValuesCached(nullptr, &prefixed, &prefixedCount, "*Default", true), S_OK);
    ASSERT_EQ(prefixedCount, 2u);
    EXPECT_STREQ(prefixed[0], "StringRes");
    EXPECT_STREQ(prefixed[1], "LayoutRes");
    CDeviceDescription_PlugIn::ValueList again = nullptr;
    ASSERT_EQ(m_d->GetValuesCached(nullptr, &again, &prefixedCount, "*Default", true), S_OK);
    EXPECT_EQ(again, prefixed);
    // The same text with the flag off must not pick up the list cached just before, which held two
    // values.
    ASSERT_EQ(m_d->GetValuesCached(nullptr, &again, &prefixedCount, "*Default", false), S_OK);
    EXPECT_EQ(prefixedCount, 0u) << "without the prefix flag the keyword must match whole";

    // Another list has a list of its own; values are the image's strings.
    const CDxdEntryHandle paper = Feature("PaperSize");
    // Asking about another parent must not disturb the earlier lists. From here on, the two reused
    // variables hold the paper options and their number.
    ASSERT_EQ(m_d->GetValuesCached(&paper, &second, &count, "*Option:", false), S_OK);
    ASSERT_EQ(count, 9u);
    CDxdEntryHandle a3;
    ASSERT_EQ(m_d->FindEntry(&paper, &a3, "*Option:", 0), S_OK);
    // Equal pointers show that the cached array refers to the strings in the image; only the array
    // itself belongs to the cache.
    EXPECT_EQ(second[0], m_d->GetValueByIndex(a3.index));

    // "*" with the prefix flag gives every value of a list, in order.
    Strings all;
    ASSERT_EQ(m_d->GetValues(&a3, &all, "*", true), S_OK);
    // One value for each entry in the option's block, in file order. Equal values are kept, so
    // "A3" and "8" both occur twice.
    EXPECT_EQ(all, (Strings{"RESDLL.StringRes.1101", "A3", "8", "A3", "8", "PAIR(14031,19843)",
                            "PAIR(13635,19447)", "PAIR(198,198)"}));
    // GetValues adds to the list it is given. The eight values from before stay and one match is
    // added, which makes nine; a caller that wants only the new values must clear the list first.
    ASSERT_EQ(m_d->GetValues(&a3, &all, "*DdmMap:", false), S_OK);
    EXPECT_EQ(all.back(), "8") << "appended";
    EXPECT_EQ(all.size(), 9u);

    // Unlike a cached list, this array is handed over to the caller. The smart pointer frees the
    // array of pointers only, not the strings they point to.
    std::unique_ptr<const char*[]> found;
    EXPECT_EQ(m_d->FindValues(&paper, &found, "*Option:", false), 9u);
    ASSERT_TRUE(found);
    EXPECT_STREQ(found[5], "Letter");
    EXPECT_STREQ(found[8], "SpecifySize");
    // Nine values need ten elements, the last being the null terminator.
    EXPECT_EQ(found[9], nullptr);
    // Passing null for the array is allowed and still returns the number of matches.
    EXPECT_EQ(m_d->FindValues(&paper, nullptr, "*Option:", false), 9u) << "counting only";
    // Emptied first, so that the null pointer expected after the next call cannot be confused with
    // the array from the earlier one.
    found.reset();
    // With no match there is no array at all, whereas GetValuesCached gives one that holds just
    // the terminator. A caller must check the count or the pointer before reading.
    EXPECT_EQ(m_d->FindValues(&paper, &found, "*Nothing:", false), 0u);
    EXPECT_FALSE(found);
}

TEST(CDeviceDescriptionCacheTest, NoKeywordSharesACachedListWithAnotherKeywordOrFlag)
{
    // Keywords may hold any bytes, also those with which a cache key could be spelled.
    const auto d = FromText("*A%%true: t\n*Ab: b\n");
    // The rows run in this order on one description, and that is the point. If keyword and flag
    // were joined into one text, "*A" as a prefix could become the same key as the plain keyword
    // "*A%%true", and the second row would receive "t" and "b" instead of nothing. The last row
    // repeats the first to show that its list was not replaced in between.
    struct Row
    {
        const char* name;
        const char* keyword;
        bool prefix;
        std::vector<std::string> values;
    } rows[] = {
        {"the prefix form", "*A", true, {"t", "b"}},
        {"a keyword that ends as the prefix flag is spelled", "*A%%true", false, {}},
        {"that keyword as a prefix", "*A%%true", true, {"t"}},
        {"the whole keyword", "*A%%true:", false, {"t"}},
        {"the prefix form again", "*A", true, {"t", "b"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        CDeviceDescription_PlugIn::ValueList list = nullptr;
        // Set to a wrong number, so that a count left unwritten would show up in the comparison
        // instead of passing as an empty result.
        DWORD count = 99;
        ASSERT_EQ(d->GetValuesCached(nullptr, &list, &count, row.keyword, row.prefix), S_OK);
        std::vector<std::string> got;
        // Copies the values into strings, so the comparison with the expected row is by text and
        // not by address.
        for (DWORD i = 0; i < count; ++i) got.emplace_back(list[i]);
        EXPECT_EQ(got, row.values);
        EXPECT_EQ(list[count], nullptr);
    }
}

// Covers splitting a list value at parentheses and commas. Splitting needs no loaded description,
// so it is tested on the base class.
TEST(CDeviceDescriptionListsTest, SplitsListValues)
{
    const CDeviceDescription_PlugIn base;
    // An empty piece gives the delimiter that ends it. In "A(B,,)" the pieces are A, ended by the
    // opening parenthesis, B, ended by the first comma, then an empty one ended by the second
    // comma and another ended by the closing parenthesis, which gives A, B, "," and ")". Nothing
    // follows the last delimiter, so the end of the text adds no piece. Spaces and line feeds are
    // trimmed at the ends of a piece, tabs and carriage returns are not.
    struct Row
    {
        const char* name;
        const char* text;
        Strings parts;
    } rows[] = {
        {"a list", "LIST(A, B)", {"LIST", "A", "B"}},
        {"an empty piece gives its delimiter", "A,,B", {"A", ",", "B"}},
        {"blanks and line feeds around pieces", "  A \n, \nB  \n", {"A", "B"}},
        {"a list over lines", "LIST(\n  A,\n  B\n)", {"LIST", "A", "B"}},
        {"blanks inside a piece stay", "A B, C", {"A B", "C"}},
        {"tabs and carriage returns are kept", "A\t,B\r", {"A\t", "B\r"}},
        {"a data type with its count", "BYTE(4)", {"BYTE", "4"}},
        {"a leading delimiter", "(A)", {"(", "A"}},
        {"trailing empty pieces", "A(B,,)", {"A", "B", ",", ")"}},
        {"one word", "PickOne", {"PickOne"}},
        {"empty", "", {}},
        {"only blanks", " \n \n", {}},
        {"a constraint of the sample model",
         "LIST(StapleInMenu.!Off,CHANGE,OutputBin.FinisherTray,RESDLL.StringRes.3001)",
         {"LIST", "StapleInMenu.!Off", "CHANGE", "OutputBin.FinisherTray", "RESDLL.StringRes.3001"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // One element is present beforehand, because the pieces must be added after existing
        // content and not replace it. A text without pieces must still return true and leave just
        // this element.
        Strings out{"kept"};
        EXPECT_TRUE(base.SplitList(row.text, &out));
        Strings expected = row.parts;
        // The expected list gets the same first element, which keeps the table rows free of it.
        expected.push_front("kept");
        EXPECT_EQ(out, expected);
    }
    Strings out;
    // A null text or a null output is the failing case, in contrast to an empty text, which
    // succeeds with no pieces.
    EXPECT_FALSE(base.SplitList(nullptr, &out));
    EXPECT_FALSE(base.SplitList("A", nullptr));
    EXPECT_TRUE(out.empty());
}

// The base class can be created by itself. It stores a stamp and a folder, but has no entries, so
// its queries must fail in a defined way.
TEST(CDeviceDescriptionBaseTest, KeepsFolderAndStampAndAnswersNothing)
{
    CDeviceDescription_PlugIn base;
    EXPECT_EQ(base.GetStamp(), 0u);
    EXPECT_EQ(base.GetDescriptionFolder(), u"");
    base.SetStamp(0xDEADBEEF);
    EXPECT_EQ(base.GetStamp(), 0xDEADBEEFu);
    // Only the part up to and including the last backslash is kept. The file name is dropped, and
    // a name can be appended to the folder without adding a separator.
    base.SetDescriptionFolder(u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\AURC4530.dxd");
    EXPECT_EQ(base.GetDescriptionFolder(), u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\");
    // Neither a bare file name nor null contains a folder, so both calls must keep the one set
    // before. They run back to back, and one check afterwards covers the two.
    base.SetDescriptionFolder(u"AURC4530.dxd");
    base.SetDescriptionFolder(nullptr);
    EXPECT_EQ(base.GetDescriptionFolder(), u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\")
        << "a path without a backslash leaves the folder";

    CDxdEntryHandle out;
    std::list<CDxdEntryHandle> handles;
    Strings strings;
    CDeviceDescription_PlugIn::ValueList list = nullptr;
    DWORD count = 0;
    const char* value = nullptr;
    // The arguments are valid, so E_FAIL here means that there is no data and not that the call
    // was wrong. A description with an image answers S_OK to the same query even when nothing
    // matches.
    EXPECT_EQ(base.FindEntries(nullptr, "*Feature:", &handles), E_FAIL);
    EXPECT_EQ(base.GetValues(nullptr, &strings, "*Feature:", false), E_FAIL);
    EXPECT_EQ(base.GetValuesCached(nullptr, &list, &count, "*Feature:", false), E_FAIL);
    // Gives 0, where a description with an image gives 1 for the same null parent: the base class
    // has no top-level list.
    EXPECT_EQ(base.GetFirstChildIndex(nullptr), 0u);
    EXPECT_EQ(base.FindEntryByValue(nullptr, &out, "*Feature:", "X"), E_FAIL);
    EXPECT_EQ(base.FindEntry(nullptr, &out, "*Feature:", 0), E_FAIL);
    // Null here, while the image-based class returns an empty string for an index without an
    // entry. Code that works with either class has to handle both answers.
    EXPECT_EQ(base.GetValueByIndex(1), nullptr);
    EXPECT_EQ(base.GetEntryValue(&out), nullptr);
    EXPECT_EQ(base.GetValueAndLength(&out, &value, &count), E_FAIL);
    EXPECT_EQ(base.GetNthValue(nullptr, &value, &count, "*Feature:", 0), E_FAIL);
}

// The answers to a fixed sequence of queries, as text.
std::string Transcript(const CDeviceDescription_PlugIn_bin& d)
{
    // The access object is given only the address of the description, so it is kept local and does
    // not outlive the reference passed in.
    const Zqpf::CDXDAccess access(&d);
    std::string out;
    std::vector<CDxdEntryHandle> features;
    access.FindEntries(nullptr, "*Feature:", features);
    for (const CDxdEntryHandle& feature : features) {
        // Declared inside the loop, so a feature without a default option cannot show the one of
        // the feature before it. The result codes are ignored here; a failed query shows up as a
        // different text.
        std::string name, def;
        access.GetEntryValue(feature, name);
        access.GetValue(&feature, "*DefaultOption:", 0, def);
        out += name + "=" + def + ":";
        std::vector<std::string> options;
        // The argument order differs from the description's own GetValues: here the keyword comes
        // before the output.
        access.GetValues(&feature, "*Option:", options, false);
        for (const std::string& option : options) {
            CDxdEntryHandle entry;
            std::string map;
            // Looks the option up again by its value instead of keeping a handle, so the
            // transcript also exercises the search by value. An option without a map gives an
            // empty part after the slash, because the text is new in each pass.
            if (access.FindEntryByValue(&feature, "*Option:", option, entry))
                access.GetValue(&entry, "*GPDKeywordMap:", 0, map);
            out += option + "/" + map + ",";
        }
        std::vector<std::string> all;
        // Only the number of values goes into the text. That keeps it short and still shows a lost
        // or repeated entry in the feature's block.
        access.GetValues(&feature, "*", all, true);
        out += std::to_string(all.size()) + ";";
    }
    return out;
}

// Threads that query one description at once, filling its caches meanwhile, all get the answers
// that one thread gets alone, and the same cached lists.
TEST(CDeviceDescriptionThreadsTest, ConcurrentQueriesGiveTheSameAnswers)
{
    // The description is a temporary destroyed at the end of this statement. The transcript is a
    // string of its own, so nothing in it points back to the image.
    const std::string expected = Transcript(*SampleModel());
    // Fixes the start of one feature's answer: default A4, then option A3 with map A3 and option
    // A4 with map A4. Without it, a transcript that was empty in the single-threaded and the
    // threaded runs alike would pass the comparisons below.
    ASSERT_NE(expected.find("PaperSize=A4:A3/A3,A4/A4"), std::string::npos) << expected;
    // The caches of a description are filled by the first queries, so the moment of interest
    // occurs once per description. Repeating with a new one each round gives it twenty chances to
    // occur.
    for (int round = 0; round < 20; ++round) {
        const auto d = SampleModel();
        constexpr int kThreads = 4;
        // Both vectors get their full size before a thread starts, and each thread writes only the
        // element with its own number. No lock is needed for them, and no element moves while the
        // threads run.
        std::vector<std::string> answers(kThreads);
        std::vector<CDeviceDescription_PlugIn::ValueList> lists(kThreads);
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            // The thread number is captured by value because the loop variable changes while the
            // threads start. The rest is captured by reference and stays valid because the threads
            // are joined within the same round.
            threads.emplace_back([&, t] {
                for (int i = 0; i < 20; ++i) {
                    const std::string answer = Transcript(*d);
                    // The first answer is stored, and a later one is appended only if it differs
                    // from the stored text. If the first was "X" and a later one is "Y", the text
                    // becomes "XY" and no longer equals the expected one, so the threads
                    // themselves need no test macros.
                    if (i == 0 || answer != answers[t]) answers[t] += answer;
                }
                // Local to the thread, since the count is not compared and a shared one would be
                // written by several threads at once.
                DWORD count = 0;
                (void)d->GetValuesCached(nullptr, &lists[t], &count, "*Feature:", false);
            });
        }
        // All threads must have ended before the results are read. The join also makes their
        // writes visible to this thread and ends their use of the references to the round's
        // locals.
        for (std::thread& thread : threads) thread.join();
        for (int t = 0; t < kThreads; ++t) {
            EXPECT_EQ(answers[t], expected) << "thread " << t;
            // Compares addresses: threads that ask for the same list at nearly the same time must
            // all receive the one cached array, not equal copies. This is checked while the
            // description that owns the array still exists.
            EXPECT_EQ(lists[t], lists[0]);
        }
    }
}

} // namespace
