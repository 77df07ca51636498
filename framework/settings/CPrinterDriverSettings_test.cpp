/*
 * Checks how CPrinterDriverSettings spreads the features of a sample model over nine stores and
 * moves their values between buffers and media. The first tests pin down the layouts and the copy
 * of them kept in the printer's data. The transfer tests swap in stores over media in memory, give
 * each medium its own text, and tell from the text that comes back, or from the recorded writes,
 * which medium was used. The rest cover values inside a caller's DEVMODE, the lookup order, byte
 * values as text and the fuzz seed files.
 */
#include "framework/settings/CPrinterDriverSettings.h"

#include "framework/foundation/printer_data.h"
#include "framework/foundation/scramble.h"
#include "framework/foundation/strings.h"
#include "framework/settings/CFeatureOnDevmode.h"
#include "framework/settings/CPreservation_Devmode.h"
#include "framework/settings/CPreservation_NonDev.h"
#include "framework/settings/CPreservation_PrinterData_PS.h"
#include "framework/settings/CPreservation_Temp.h"
#include "framework/settings/CPreservation_UserDriverSettings.h"
#include "framework/settings/CPreservation_UserInfo.h"
#include "framework/settings/core_driver_kind.h"
#include "framework/settings/private_part.h"
#include "framework/settings/testhelpers/descriptions.h"
#include "framework/settings/testhelpers/fake_media.h"
#include "framework/settings/testhelpers/sample_printer.h"
#include "framework/settings/user_registry.h"

#include "platform/paths.h"
#include "platform/testing/testing.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace {

using plvtest::EMedium;
using plvtest::FakeMedia;
using Zqpf::CFeatureDataCache;
using Zqpf::CPreservation;
using Zqpf::CPrinterDriverSettings;

// The stamp given to the sample description. Constructing the settings writes it to the printer's
// data as the identifier of the cached layouts, and a later object with the same stamp reads those
// layouts back. A description with other contents therefore needs another stamp, as the changed
// model below gets with kStamp + 1.
constexpr DWORD kStamp = 0x4530;

// A private part of `valueBytes` bytes of values behind its 32-byte header.
std::vector<BYTE> PrivatePart(DWORD valueBytes)
{
    // Header bytes not written below stay zero, and so do the values. The first DWORD is the size
    // of the whole part with its header, so 4096 bytes of values give 4128; the signature follows
    // at byte 4.
    std::vector<BYTE> part(Zqpf::kPrivatePartHeaderSize + valueBytes, 0);
    const DWORD size = DWORD(part.size());
    std::memcpy(part.data(), &size, 4);
    std::memcpy(part.data() + 4, &Zqpf::kPrivatePartSignature, 4);
    return part;
}

// Reads a feature without a DEVMODE, so a value of store 0 comes from the attached private part. A
// failed call gives "<failed>" and not an empty text, because an empty text is a legitimate value
// that several tests expect.
std::string Get(CPrinterDriverSettings& settings, const char* feature)
{
    const char* text = nullptr;
    return SUCCEEDED(settings.GetValue(nullptr, 0, feature, &text)) ? text : "<failed>";
}

// Every feature of the sample model lives in the store of its storage class, or in none.
TEST(CPrinterDriverSettingsTest, SampleModelKeepsEveryValueInTheStoreOfItsClass)
{
    plvtest::CSamplePrinter printer;
    const auto d = plvtest::SampleDescription(kStamp);
    // The constructor does the work under test: it lays out the stores and writes the identifier
    // that the end of the test reads back. The null last argument means that no private part is
    // attached.
    CPrinterDriverSettings settings(d.get(), printer.get(), nullptr);
    ASSERT_TRUE(settings.IsInitialized());
    // Each list is compared in order, not as a set. A feature that moves within its store shifts
    // the offsets of those behind it, so a new feature of the sample model must be entered at its
    // place in the layout.
    const std::vector<std::pair<int, std::vector<std::string>>> expected = {
        {0,
         {"DocPropFileName",
          "PrinterPreference",
          "OutputBin",
          "StapleInMenu",
          "PunchHoleInMenu",
          "MultipleUp",
          "Copies",
          "OutputColor",
          "SecurePrint",
          "ApplicationSpecifyDmColor",
          "MetafileSpool",
          "DocEventCreateJobType", "LaunchWebBrowser", "SpecifyURL", "UseDocumentMonitor", "MailboxTray",
          "pfsst_RQ4520", "EGSIName", "CHHYName",
          "HFUserNameToPrint", "HFUserIDToPrint", "HFDocNameToPrint", "HFPageNumberToPrint", "HFDateToPrint",
          "HFTimeToPrint", "HFUserNamePosition", "HFUserIDPosition", "HFDocNamePosition",
          "HFPageNumberPosition", "HFDatePosition", "HFTimePosition", "HFFont", "HFFontBold", "HFFontItalic",
          "HFFontColor"}},
        {1,
         {"AccountMode",
          "AccountID_Admin",
          "JobOwnerNamePassword_Admin",
          "SleepModeTimer",
          "pfsst_QULB_SpecialPages",
          "pfsst_TonerSave",
          "RamDisk",
          "FaxModule",
          "FaxKit2",
          "AccountPopup_Admin",
          "SelectAccountingID",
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
          "Custom01_CustomName", "Custom02_CustomName", "Custom03_CustomName", "Custom04_CustomName", "Custom05_CustomName", "Custom_PaperType01_CustomName", "Custom_PaperType02_CustomName", "Custom_PaperType03_CustomName", "Custom_PaperType04_CustomName", "Custom_PaperType05_CustomName",
          "pfsst_PJLUTF8",
          "AccountingSystem",
          "AccountIDSelection",
          "pfsst_DeviceType",
          "pfsst_FeedDirection",
          "pfsst_MixSizeSettingPattern",
          "DeviceCollate",
          "StandardPaperSize",
          "pfsst_ImagerType",
          "OutputPSLevel",
          "pfsst_PJLJobInfoCommentExtention"}},
        {2,
         {"CustomPageWidth",
          "CustomPageLength",
          "SelectedFormName",
          "SelectedFormType",
          "OutputPaperSize",
          "FitToNewPage",
          "SelectedOutputFormCRC",
          "SelectedLocalFormWidth",
          "SelectedLocalFormLength",
          "MailboxNumber",
          "OutputMethod",
          "SheetMarks",
          "ApplicationZoom",
          "SpecifyZoomValue",
          "GrayTolerance",
          "UserCode",
          "UserCodePassword",
          "SecurePrintPIN",
          "JobOwnerName",
          "AccountConfiguration",
          "PrintAccountUserName",
          "PrintAccountUserName2",
          "AccountUserName",
          "UserNameKind2",
          "WatermarkOptions",
          "WatermarkFirstPageOnly",
          "HFFontSize",
          "DelayedPrintTime",
          "MailboxPassword",
          "BillingIDPassword_Admin",
          "Quenlia",
          "FileNameOneTime",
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
          "FitToOrientation",
          "BindPosition",
          "Collate",
          "MixPageOrientation",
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
          "GradationCorrection",
          "Sharpness",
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
          "AddFrontCover",
          "FrontCoverTray",
          "AddBackCover",
          "BackCoverTray",
          "InsertSeparators",
          "SeparatorTray",
          "InterposerPaperType",
          "NumberInSequence",
          // The Advanced tab.
          "PaperTraySelectionMethod",
          // The layout dialogs.
          "SeparatorLocation01", "SeparatorLocation02", "SeparatorLocation03", "SeparatorLocation04", "SeparatorLocation05", "SeparatorLocation06", "SeparatorLocation07", "SeparatorLocation08", "SeparatorLocation09", "SeparatorLocation10", "SeparatorLocation11", "SeparatorLocation12", "SeparatorLocation13", "SeparatorLocation14", "SeparatorLocation15", "SeparatorLocation16", "SeparatorLocation17", "SeparatorLocation18", "SeparatorLocation19", "SeparatorLocation20"}},
        {3, {"NotificationEmail", "JobEndNotify"}},
        {4, {"AccountPopup", "PopupUserName", "JobOwnerNamePassword_Popup", "BillingIDPassword_Popup", "AccountPopup_User"}},
        {5,
         {"WatermarkName",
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
          "SpecialPagesSummary",
          "TonerSave",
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
          // The form of a TrueType face's download.
          "TrueTypeDownloadFormat",
          // The favourite last chosen.
          "FavoriteCurrentSelName",
          // The layout dialogs.
          "DrawOutlines", "PosterCropMarks",
          // The special-page rule switches.
          "SP_CNST_7031", "SP_CNST_8975", "SP_CNST_6589", "SP_CNST_6586", "SP_CNST_6595", "SP_CNST_6598",
          "SP_CNST_6601", "SP_CNST_6604", "SP_CNST_7019", "SP_CNST_6646_2HOLES", "SP_CNST_7110_2HOLES",
          "SP_CNST_6868", "SP_CNST_7645", "SP_CNST_6851", "SP_CNST_6852"}},
        {6,
         {"PDLKind", "PaperSize", "Orientation", "InputBin", "pfsst_DisplayUserSize", "Duplex", "Resolution",
          "WaterMarkDefaultList", "CoverPrintingOptions", "InsertOptions", "SPTray8Inserter", "SPPaperType",
          "SPPaperColor", "SPPaperSize", "CoverOptions", "BackCoverPrintingOptions", "SPPaperSize2nd",
          "SPPaperColor2nd", "SPPaperType2nd", "SPTray8Inserter2nd", "Units", "SPCustomPageWidth",
          "SPCustomPageLength", "SPCustomPageWidth2nd", "SPCustomPageLength2nd", "InsertQuantity", "ExceptionDuplex",
          "SettingName", "JobOwnerName_LoginName", "Watermark", "ValidTray", "SWSupportInfo_PUFC",
          "InstallableOptionList", "ADCResult", "pfsst_ADCInputTrayPattern", "HolePunchingSettings", "MarginsEntryList",
          "CurrentDisplay", "HotKeyTable", "DecimalComma", "IsHelpHotKeyDown", "IsDefultCancelBtnDown",
          "IsEnableChangeHF", "IsNewWatermark", "IsOpenPosterBookletDialog", "IsOpenAdvancedTraySelection",
          "IsOpenEdgeErasePropPage", "pfsst_UseToolTip", "pfsst_UseComboBoxExtension", "IsIEProtectedProcess",
          // The favourites' lists and their changed mark.
          "FavoriteDefaultList", "IsFavoriteChanged", "SelectFavoriteName",
          // The special pages' dialog flags and buttons.
          "IsOpenAddCoversDialog", "IsOpenAddInsertsDialog", "IsOpenAddExceptionsDialog", "OpenAddCovers",
          "OpenAddInserts", "OpenAddExceptions", "IncreasePageOrder", "DecreasePageOrder", "SpecialPagesDelete",
          "SpecialPagesDeleteAll", "SpecialPagesUndo",
          "CoilPunch", "IsOpenMixSizeDialog",
          "CustomFormName", "CustomFormWidth", "CustomFormLength", "ShareCustomForm", "AddCustomForm",
          "CustomFormListView", "CustomFormSizeInfo", "SaveCustomForm", "DeleteCustomForm", "PaperType_CustomForm",
          "IsSelectCommonForm", "IsCustomDlgReadyToClose",
          // The special-page dialogs' page lists and flags.
          "InsertPages", "ExceptionPages", "SPPaperSizeNoChange", "SPPaperColorNoChange", "SPPaperTypeNoChange",
          "ExceptionDuplexNoChange", "OpenSPAdvancedPaperSelection", "OpenSPAdvancedPaperSelection2nd",
          // The favourites edit dialog's boxes and buttons.
          "FavoriteNameEdit", "FavoriteCommentEdit", "FavoriteUp", "FavoriteDown", "FavoriteDelete",
          "OpenFavoriteFileRead", "OpenFavoriteFileSave",
          // The favourites export file's dialog texts.
          "FavoriteFileType", "FavoriteFileFilter", "FavoriteFileReadTitle", "FavoriteFileSaveTitle",
          // The favourites' save dialogs.
          "SettingNameSelect", "DeleteSetting", "FavoriteNameSelect", "FavoriteCommentSave",
          // The layout dialogs.
          "SeparatorLocations", "IsOpenSeparatorsCoversDialog", "IsOpenBookletCreationDialog", "IsOpenTrimmerSquareFoldDialog", "IsOpenTransparencySeparatorsDialog", "IsOpenFoldingDialog",
          // The watermark tab.
          "wmPreviewPaperSize", "wmPreviewOrientation", "wmPreviewInColor"}},
        {7, {"HardDisk", "MinDigitPasscode", "TrayComposition", "Finisher", "PunchUnit", "InstalledMemory", "DuplexOption",
             "HardDisk_ADC"}},
        {8,
         {"DeviceAddress", "NetworkAddress", "CommunityName", "AutoConfiguration", "GetTrayInfomation",
          "BiDirectionalCommunication"}},
    };
    for (const auto& [index, features] : expected) {
        SCOPED_TRACE("store " + std::to_string(index));
        std::vector<std::string> laidOut;
        // Runs along with the entries to show that a layout has no gaps and no overlaps. In store
        // 0, DocPropFileName starts at 0 and takes 520 bytes, so PrinterPreference must start at
        // 520. After the last entry the sum must equal the size the store asks for.
        DWORD offset = 0;
        for (const Zqpf::CFeatureLayoutEntry& e : settings.GetStore(index)->GetLayout()) {
            // An entry names its feature only by its index in the description, so a layout can be
            // read only together with the description it was made from.
            laidOut.push_back(d->GetValueByIndex(DWORD(e.featureIndex)));
            EXPECT_EQ(e.offset, offset) << laidOut.back();
            offset += e.ByteSize();
        }
        EXPECT_EQ(laidOut, features) << "in layout order";
        EXPECT_EQ(settings.GetStore(index)->GetRequiredSize(), offset);
    }
    // DocPropFileName is STR(260), SpecifyURL STR(256), the two checked names and the header and
    // footer face STR(32).
    EXPECT_EQ(settings.GetStore(0)->GetRequiredSize(), 520u + 512u + 3 * 64u + 19u + 15u);
    EXPECT_EQ(settings.GetStore(0)->GetBuffer(), nullptr) << "no private part yet";
    for (int i = 1; i < CPrinterDriverSettings::kStoreCount; ++i)
        EXPECT_NE(settings.GetStore(i)->GetBuffer(), nullptr);
    // The text is preset so that the test can tell a pointer the call left alone from one it set
    // to the empty text.
    for (const char* nowhere : {"RESDLL", "NoSuchFeature"}) {
        const char* text = "untouched";
        EXPECT_EQ(settings.GetValue(nullptr, 0, nowhere, &text), E_FAIL) << nowhere;
        EXPECT_STREQ(text, "") << "an unknown feature gives the empty text";
    }

    // Both values start at 0, which differs from the stamp, so the comparisons below cannot pass
    // on numbers that were never read.
    DWORD id = 0, check = 0;
    ASSERT_TRUE(Zqpf::GetPrinterDataDword(printer.get(), u"", CFeatureDataCache::kIdValue, id));
    ASSERT_TRUE(Zqpf::GetPrinterDataDword(printer.get(), u"", CFeatureDataCache::kIdCheckValue, check));
    EXPECT_EQ(id, kStamp);
    EXPECT_EQ(check, kStamp);
}

// Runs the probe program on a description file and returns the layouts it prints. The printer's
// data outlives that process, so a second call with the same stamp finds what the first one
// cached.
std::string ProbeLayouts(const std::string& description, DWORD stamp)
{
    const std::string out = plvtest::Root() + "/probe.txt";
    // The probe gets the same root folder as this process, through its environment, so that both
    // work on the same sample printer. The single quotes keep paths with spaces whole for the
    // shell.
    const std::string command = "PLV_ROOT='" + plvtest::Root() + "' '" +
                                plvtest::BuiltProgram("framework/settings/settings_layout_probe") + "' '" +
                                description + "' " + std::to_string(stamp) + " > '" + out + "'";
    // EXPECT and not ASSERT, because a fatal assertion can only be used in a function that returns
    // void. After a failure the caller still gets the file's contents to compare.
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return plvtest::ReadHostFile(out);
}

// Prints the layouts in the form the probe uses. The texts are compared as a whole, so a change of
// wording or spacing here has to be made in the probe too.
std::string LayoutsInThisProcess(const Zqpf::CDeviceDescription_PlugIn& d, HANDLE printer)
{
    const CPrinterDriverSettings settings(&d, printer, nullptr);
    std::string text;
    for (int i = 0; i < CPrinterDriverSettings::kStoreCount; ++i) {
        const CPreservation& store = *settings.GetStore(i);
        text += "store " + std::to_string(i) + ": " + std::to_string(store.GetRequiredSize()) + " bytes\n";
        for (const Zqpf::CFeatureLayoutEntry& e : store.GetLayout()) {
            char type[8];
            std::snprintf(type, sizeof(type), "0x%02x", e.type);
            text += std::string("  ") + d.GetValueByIndex(DWORD(e.featureIndex)) + " offset " +
                    std::to_string(e.offset) + " count " + std::to_string(e.count) + " size " +
                    std::to_string(e.elementSize) + " type " + type + "\n";
        }
    }
    return text;
}

// Two processes, one laying the stores out afresh and one reading the layouts back, and this one
// agree on every offset, and the printer's data holds exactly those layouts. A changed
// description has another stamp: the identifier follows it and the layouts are laid out again.
TEST(CPrinterDriverSettingsTest, LayoutsAreTheSameInEveryProcessAndMatchTheirCache)
{
    plvtest::CSamplePrinter printer;
    // This first run finds no cached layouts for the new printer and makes them. The search for
    // the last store then proves that the probe got to its end; without it, two empty outputs
    // would compare equal.
    const std::string built = ProbeLayouts(plvtest::SampleModelPath(), kStamp);
    ASSERT_NE(built.find("store 8:"), std::string::npos) << built;
    const std::string read = ProbeLayouts(plvtest::SampleModelPath(), kStamp);
    EXPECT_EQ(read, built);
    const auto d = plvtest::SampleDescription(kStamp);
    // The third reading comes from this process, which finds the layouts cached under the same
    // stamp.
    EXPECT_EQ(LayoutsInThisProcess(*d, printer.get()), built);

    const CPrinterDriverSettings settings(d.get(), printer.get(), nullptr);
    // The names stand in the order of the store indexes, since the loop below pairs name i with
    // store i.
    const std::vector<const char16_t*> names = {u"FeatureDataCache_Devmode",
                                                u"FeatureDataCache_PrinterData_Ex",
                                                u"FeatureDataCache_UserInfoDocProp",
                                                u"FeatureDataCache_UserInfoPrnProp",
                                                u"FeatureDataCache_UserInfoPopUp",
                                                u"FeatureDataCache_NonDev",
                                                u"FeatureDataCache_Temp",
                                                u"FeatureDataCache_UserDeviceOptions_Ex",
                                                u"FeatureDataCache_UserDeviceCommunication_Ex"};
    for (int i = 0; i < CPrinterDriverSettings::kStoreCount; ++i) {
        SCOPED_TRACE(i);
        std::vector<BYTE> blob;
        // Encoding the layout in use again and comparing the bytes shows that the cache holds
        // neither more nor less than the store works with.
        ASSERT_TRUE(Zqpf::GetPrinterDataBinary(printer.get(), u"", names[size_t(i)], blob));
        EXPECT_TRUE(
            plvtest::BytesEqual(blob, CFeatureDataCache::EncodeBlob(settings.GetStore(i)->GetLayout())));
    }
    for (const char16_t* old : {u"FeatureDataCache_PrinterData", u"FeatureDataCache_UserDeviceOptions"}) {
        std::vector<BYTE> blob;
        EXPECT_FALSE(Zqpf::GetPrinterDataBinary(printer.get(), u"", old, blob))
            << "the older names are not written";
    }

    // The model with one more value in the private DEVMODE, before all others.
    const std::string folder = plvtest::Root() + "/changed";
    // The changes go into a copy, so the sample model that other tests read stays as it is.
    std::filesystem::copy(plvmodels::SampleModelFolder(), folder);
    std::string main = plvtest::ReadHostFile(folder + "/AURC4530.dxd");
    // The appended feature is a single BYTE meant for the private DEVMODE, so store 0 should grow
    // by exactly one byte and the other values should keep their sizes.
    main += "*Feature: EdgeToEdge\r\n{\r\n    *OEMDataType: OEMDM_MUST\r\n    *DataType: BYTE\r\n"
            "    *DMOrder: 0\r\n    *DefaultOption: 0\r\n}\r\n";
    plvtest::WriteHostFile(folder + "/AURC4530.dxd", main);
    const std::string changed = ProbeLayouts(folder + "/AURC4530.dxd", kStamp + 1);
    EXPECT_NE(changed, built);
    // 1258 bytes and the new one make 1259. EdgeToEdge lands behind DocPropFileName, bytes 0 to
    // 519, and PrinterPreference, byte 520, and so starts at 521. The features after it move up by
    // one byte.
    EXPECT_NE(changed.find("store 0: 1259 bytes\n  DocPropFileName offset 0"), std::string::npos) << changed;
    EXPECT_NE(changed.find("PrinterPreference offset 520 count 1 size 1 type 0x85\n  EdgeToEdge offset 521"),
              std::string::npos)
        << "\"0\" sorts after the empty order texts and before \"10\"";
    DWORD id = 0;
    ASSERT_TRUE(Zqpf::GetPrinterDataDword(printer.get(), u"", CFeatureDataCache::kIdValue, id));
    EXPECT_EQ(id, kStamp + 1);
    // Run again with the same stamp, the probe must read back the layouts it has just replaced.
    // The line after it returns to the first stamp, which no longer matches the identifier, so the
    // layouts are made anew and must equal the first ones.
    EXPECT_EQ(ProbeLayouts(folder + "/AURC4530.dxd", kStamp + 1), changed);
    EXPECT_EQ(ProbeLayouts(plvtest::SampleModelPath(), kStamp), built) << "and back";
}

// Without the right to change the printer's data, the stores still lay themselves out, but the
// identifier cannot be written, and the settings store says so.
TEST(CPrinterDriverSettingsTest, AnIdentifierThatCannotBeWrittenFailsTheInitialisation)
{
    {
        // Sets the sample printer up with full rights and closes it at the end of the block,
        // before the restricted user below opens it.
        plvtest::CSamplePrinter install;
    }
    // The argument false opens the printer without the right to change its data, so the identifier
    // of the new layouts cannot be stored.
    plvtest::CSamplePrinter user(false);
    const auto d = plvtest::SampleDescription(kStamp);
    CPrinterDriverSettings settings(d.get(), user.get(), nullptr);
    EXPECT_FALSE(settings.IsInitialized());
    // The stores are complete although the initialisation failed: 71 is the number of features
    // listed for store 5 in the first test. A feature added to that store has to be counted here
    // as well.
    EXPECT_EQ(settings.GetStore(5)->GetItems().size(), 71u);
    EXPECT_EQ(Get(settings, "WatermarkName"), "") << "values still answer";

    // Without a description the stores still exist, but hold no items. Valid indexes run from 0 to
    // 8, so 9 is the first that gives a null pointer.
    const CPrinterDriverSettings none(nullptr, user.get(), nullptr);
    EXPECT_FALSE(none.IsInitialized()) << "no description, no stores";
    EXPECT_TRUE(none.GetStore(0)->GetItems().empty());
    EXPECT_EQ(none.GetStore(9), nullptr);
}

// The stores of the media in memory, so that every medium can hold a value of its own.
std::unique_ptr<CPreservation> FakeStore(int index)
{
    using plvtest::CFakeMedia;
    // The index decides the class, as the settings number their stores. Stores 3 and 4 share one
    // class. Stores 7 and 8 both reach the default branch, where the constructor's flag tells the
    // device options, 7, from the device communication, 8.
    switch (index) {
    case 0:
        return std::make_unique<CFakeMedia<Zqpf::CPreservation_Devmode>>();
    case 1:
        return std::make_unique<CFakeMedia<Zqpf::CPreservation_PrinterData_PS>>();
    case 2:
        return std::make_unique<CFakeMedia<Zqpf::CPreservation_UserInfo_DocProp>>();
    case 3:
    case 4:
        return std::make_unique<CFakeMedia<Zqpf::CPreservation_UserInfo_UserOnly>>();
    case 5:
        return std::make_unique<CFakeMedia<Zqpf::CPreservation_NonDev>>();
    case 6:
        return std::make_unique<CFakeMedia<Zqpf::CPreservation_Temp>>();
    default:
        return std::make_unique<CFakeMedia<Zqpf::CPreservation_UserDriverSettings>>(index == 7);
    }
}

// One free value of each store, the sub key under which its store keeps it, and the value set in
// its buffer (one the description's range allows; kInBuffer when not given).
struct CProbeFeature
{
    const char* feature;
    // Relative to the root of the printer's data or of the user's key. It is empty for the probes
    // of stores 0 and 6. Values of a favourite lie under the favourite's own key instead.
    const char16_t* subKey;
    // What the store holds after a load that applies the description's default, which the load
    // test reports as the letter d.
    const char* defaultValue;
    // Needed where "19" is not an allowed value, since Make expects every SetValue to succeed.
    const char* inBuffer = nullptr;
};
// The value in each medium, and the one in the buffer (also the favourite's name).
constexpr const char* kInPrinterData = "11";
constexpr const char* kInUserKey = "12";
constexpr const char* kInFavorite = "13";
constexpr const char* kInDocument = "14";
// The texts of the media and of the buffer have to differ from each other and from the defaults in
// the table below. Otherwise one value could stand for two sources and the letters in the transfer
// tests would be ambiguous.
constexpr const char* kInBuffer = "19";
// Entry i is a feature of store i, and position i in a row of letters speaks of that store. The
// order must therefore follow the store indexes, with exactly one entry for each.
const std::vector<CProbeFeature> kProbes = {
    {"Copies", u"", "1"},
    {"SleepModeTimer", u"DriverSettings", "15"},
    {"UserCode", u"UserInfo", ""},
    {"NotificationEmail", u"UserInfo", ""},
    {"PopupUserName", u"UserInfo", ""},
    {"WatermarkName", u"NonDev", ""},
    {"SettingName", u"", ""},
    {"InstalledMemory", u"DriverSettings\\DeviceOptions", "2048", "519"},
    {"DeviceAddress", u"DriverSettings\\DeviceCommunication", ""},
};
// Gives the text that Make sets and the tests expect back, "519" for InstalledMemory and "19" for
// the other probes.
const char* InBuffer(const CProbeFeature& probe)
{
    return probe.inBuffer ? probe.inBuffer : kInBuffer;
}

// Common ground of the transfer tests: a sample printer, the description, a private part large
// enough for store 0, and stores whose media lie in memory.
class CPrinterDriverSettingsTransferTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The factory has to be in place before Make constructs the settings, because it supplies
        // the stores they work with. The media are shared by all stores, so they are emptied to
        // keep out what an earlier test wrote.
        CPrinterDriverSettings::SetStoreFactoryForTest(&FakeStore);
        FakeMedia() = {};
        m_d = plvtest::SampleDescription(kStamp);
        m_part = PrivatePart(4096);
    }
    // Builds settings whose nine stores each hold a known value in their buffer. A transfer that
    // leaves a store alone then shows as that value, and a save has something to write for each
    // store. The description, the printer and the private part are passed as bare pointers or
    // handles, so the returned object must not outlive the fixture.
    std::unique_ptr<CPrinterDriverSettings> Make()
    {
        auto settings = std::make_unique<CPrinterDriverSettings>(m_d.get(), m_printer.get(), m_part.data());
        for (const CProbeFeature& probe : kProbes)
            EXPECT_EQ(settings->SetValue(nullptr, 0, probe.feature, InBuffer(probe)), S_OK) << probe.feature;
        return settings;
    }
    // The key of the favourite whose name is in the buffer. Make sets SettingName to "19", and
    // that value names the favourite in a transfer of kind 5. The name appears in the key as
    // hexadecimal text.
    static std::u16string Favorite()
    {
        return u"Favorite\\" + Zqpf::WStringToHex(Zqpf::Utf8ToWString(kInBuffer));
    }

    plvtest::CSamplePrinter m_printer;
    std::unique_ptr<Zqpf::CDeviceDescription_PlugIn_bin> m_d;
    // The memory behind store 0. Objects made one after the other in a test share it, while the
    // other stores have buffers of their own.
    std::vector<BYTE> m_part;
};

// Which medium each kind of transfer loads each store from: P the printer's data, U the user's
// key, F the favourite, D the document settings file, d the description's default, B the value
// already in the store's buffer (the store kept its medium, or its medium has nothing to read).
// The device stores (the last two) read the user's key in mode 6 only while the user's copy is
// current: the user's key has an update time and the printer's data none or the same; without
// one the printer's data wins.
TEST_F(CPrinterDriverSettingsTransferTest, EachKindLoadsEachStoreFromItsMedium)
{
    // Each row gives the kind, whether the user's copy of the device settings is current, and one
    // letter for each store. For kind 5, "FBBBBFBBB" means that Copies and WatermarkName read "13"
    // from the favourite and the other seven keep what Make set. Kinds 0 and 4 appear twice to
    // show the effect of the update time: only the last two letters change, from U to P.
    const std::vector<std::tuple<int, bool, std::string>> rows = {
        {0, true, "BPUUUBBUU"},  {1, true, "BPPUUPBUU"}, {2, true, "BPUUUUBUU"},  {3, true, "BPUUUDBUU"},
        {4, true, "BPUUUDBUU"},  {5, true, "FBBBBFBBB"}, {6, true, "BBBBBDBBB"},  {7, true, "BdddddBdd"},
        {8, true, "BPPBBPdPP"},  {9, true, "BBBBBBBBB"}, {10, true, "BBBBBBBBB"}, {0, false, "BPUUUBBPP"},
        {4, false, "BPUUUDBPP"},
    };
    // The moment itself does not matter. This test writes no update time to the printer's data, so
    // the presence of the one in the user's key is what makes the user's copy current.
    const SYSTEMTIME stamp = {2024, 3, 4, 7, 9, 5, 2, 0};
    for (const auto& [kind, userCopyCurrent, media] : rows) {
        SCOPED_TRACE("kind " + std::to_string(kind) + (userCopyCurrent ? "" : ", no current user copy"));
        // The printer is shared by all rows, so the update time of both device stores has to be
        // set or removed each time. The result of the removal is ignored, because the second row
        // without a current copy finds nothing left to delete.
        for (const char16_t* subKey :
             {u"DriverSettings\\DeviceOptions", u"DriverSettings\\DeviceCommunication"}) {
            if (userCopyCurrent)
                ASSERT_TRUE(Zqpf::SetPrinterUserBuffer(m_printer.get(), subKey, u"UpdateTime",
                                                       reinterpret_cast<const BYTE*>(&stamp), sizeof(stamp)));
            else
                (void)Zqpf::DeletePrinterUserValue(m_printer.get(), subKey, u"UpdateTime");
        }
        FakeMedia() = {};
        for (const CProbeFeature& probe : kProbes) {
            // Each medium offers a value for each feature, so the letter shows which one the store
            // chose, not merely which one had something to give.
            FakeMedia().Put(EMedium::PrinterData, probe.subKey, probe.feature, kInPrinterData);
            FakeMedia().Put(EMedium::User, probe.subKey, probe.feature, kInUserKey);
            FakeMedia().Put(EMedium::User, Favorite(), probe.feature, kInFavorite);
            FakeMedia().Put(EMedium::Document, probe.subKey, probe.feature, kInDocument);
        }
        auto settings = Make();
        // The load must follow Make, since Make sets the buffers that the letter B stands for, and
        // its SettingName decides which favourite is read.
        ASSERT_TRUE(settings->LoadSettings(m_printer.get(), kind));
        std::string got;
        for (size_t i = 0; i < kProbes.size(); ++i) {
            const std::string value = Get(*settings, kProbes[i].feature);
            // A text that matches no known source gives '?', which is in none of the rows, so it
            // fails the comparison and shows at which store it happened.
            if (value == kInPrinterData)
                got += 'P';
            else if (value == kInUserKey)
                got += 'U';
            else if (value == kInFavorite)
                got += 'F';
            else if (value == kInDocument)
                got += 'D';
            else if (value == InBuffer(kProbes[i]))
                got += 'B';
            else if (value == kProbes[i].defaultValue)
                got += 'd';
            else
                got += '?';
        }
        EXPECT_EQ(got, media);
        // The device stores remember the kind of the last transfer, even for kinds 9 and 10, which
        // load nothing.
        EXPECT_EQ(settings->GetStore(7)->GetKind(), kind);
        EXPECT_EQ(settings->GetStore(8)->GetKind(), kind);
    }
}

// Where each kind of transfer saves each store: the same letters; '-' for nothing written. The
// printer-wide and device stores save their values as packages, not one by one.
TEST_F(CPrinterDriverSettingsTransferTest, EachKindSavesEachStoreToItsMedium)
{
    // Letter i is again the medium of store i. For kind 3, "--U--D---" means that UserCode goes to
    // the user's key and WatermarkName to the document settings file, and that none of the other
    // probes is written. Kinds 9 and 10 write none of them.
    const std::vector<std::pair<int, std::string>> rows = {
        {0, "---U-----"}, {1, "--P--P---"}, {2, "--U--U---"},  {3, "--U--D---"},
        {4, "----U----"}, {5, "F----F---"}, {6, "-----D---"},  {7, "--PPPP---"},
        {8, "--PPPP---"}, {9, "---------"}, {10, "---------"},
    };
    for (const auto& [kind, media] : rows) {
        SCOPED_TRACE("kind " + std::to_string(kind));
        // Emptying the media also empties the list of writes, so that a row does not see those of
        // the row before.
        FakeMedia() = {};
        auto settings = Make();
        ASSERT_TRUE(settings->SaveSettings(m_printer.get(), kind));
        std::string got;
        for (const CProbeFeature& probe : kProbes) {
            char where = '-';
            for (const plvtest::CMediumWrite& w : FakeMedia().writes) {
                // A save writes other features of a store as well, so only those of the probe
                // count here.
                if (w.keyword != Zqpf::Utf8ToWString(probe.feature)) continue;
                // The value must be the one from the buffer, wherever it goes. That catches a
                // store that writes to the right place but with a default or an old value.
                EXPECT_EQ(w.value, Zqpf::Utf8ToWString(InBuffer(probe))) << probe.feature;
                // The medium alone is not enough: the sub key separates an ordinary value of the
                // user from one in a favourite, as both lie in the user's key. A write under an
                // unexpected key gives '?'.
                if (w.medium == EMedium::PrinterData && w.subKey == probe.subKey)
                    where = 'P';
                else if (w.medium == EMedium::User && w.subKey == probe.subKey)
                    where = 'U';
                else if (w.medium == EMedium::User && w.subKey == Favorite())
                    where = 'F';
                else if (w.medium == EMedium::Document && w.subKey == probe.subKey)
                    where = 'D';
                else
                    where = '?';
            }
            got += where;
        }
        EXPECT_EQ(got, media);
        EXPECT_EQ(settings->GetStore(7)->GetKind(), kind);
    }
}

// Some values held by one store are needed by others, and a transfer hands them on as settings.
// The name of the favourite goes from store 6 to store 0, and the file name and the printer
// preference from store 0 to store 5.
TEST_F(CPrinterDriverSettingsTransferTest, TransfersShareTheFavouriteNameTheFileAndThePreference)
{
    auto settings = Make();
    ASSERT_EQ(settings->SetValue(nullptr, 0, "DocPropFileName", "C:\\Temp\\doc1.ini"), S_OK);
    ASSERT_EQ(settings->SetValue(nullptr, 0, "PrinterPreference", "True"), S_OK);
    // Kind 9 moves no probe to or from a medium, as the two tables above show, so what changes
    // here comes from the sharing alone.
    ASSERT_TRUE(settings->SaveSettings(m_printer.get(), 9));
    std::u16string value;
    ASSERT_TRUE(settings->GetStore(0)->GetSetting(u"SettingName", &value));
    EXPECT_EQ(value, u"19");
    ASSERT_TRUE(settings->GetStore(5)->GetSetting(u"DocPropFileName", &value));
    EXPECT_EQ(value, u"C:\\Temp\\doc1.ini");
    EXPECT_FALSE(settings->GetStore(5)->GetSetting(u"PrinterPreference", &value)) << "only a load shares it";
    // The same question failed after the save. The load is what passes the preference on to store
    // 5.
    ASSERT_TRUE(settings->LoadSettings(m_printer.get(), 9));
    ASSERT_TRUE(settings->GetStore(5)->GetSetting(u"PrinterPreference", &value));
    EXPECT_EQ(value, u"True");
    // The feature is held by store 0. The answer 3 stands both for an index outside 0 to 8 and for
    // a store that does not hold the feature, so callers cannot tell these two cases apart by it.
    EXPECT_EQ(settings->GetValueState(0, "DocPropFileName"), 2);
    EXPECT_EQ(settings->GetValueState(9, "DocPropFileName"), 3);
    EXPECT_EQ(settings->GetValueState(-1, "DocPropFileName"), 3);
    EXPECT_EQ(settings->GetValueState(1, "DocPropFileName"), 3) << "not held there";
}

// The secrets of the sample model reach every medium scrambled and come back in the clear; a
// default is never unscrambled.
TEST_F(CPrinterDriverSettingsTransferTest, SecretsAreScrambledOnTheirWayToTheMedia)
{
    auto settings = Make();
    ASSERT_EQ(settings->SetValue(nullptr, 0, "UserCodePassword", "s3cret"), S_OK);
    // Kind 1 saves UserCodePassword, a feature of store 2, to the printer's data, and the load of
    // kind 1 below reads it from there again.
    ASSERT_TRUE(settings->SaveSettings(m_printer.get(), 1));
    bool written = false;
    for (const plvtest::CMediumWrite& w : FakeMedia().writes) {
        // Checked for every write, not only the one of the password, so that the clear text cannot
        // slip out under another name.
        EXPECT_EQ(w.value.find(u"s3cret"), std::u16string::npos) << Zqpf::WStringToUtf8(w.keyword);
        if (w.keyword == u"UserCodePassword") {
            written = true;
            // Decrypting the written text gives the secret back, which shows that it was scrambled
            // and not cut off or replaced.
            EXPECT_EQ(Zqpf::DecryptString(Zqpf::WStringToUtf8(w.value)), "s3cret");
        }
    }
    EXPECT_TRUE(written);
    // A new object starts with a buffer of its own for store 2, so the password it returns can
    // only have come through the medium.
    auto fresh = std::make_unique<CPrinterDriverSettings>(m_d.get(), m_printer.get(), m_part.data());
    ASSERT_TRUE(fresh->LoadSettings(m_printer.get(), 1));
    EXPECT_EQ(Get(*fresh, "UserCodePassword"), "s3cret");
    // Kind 7 loads the defaults. They stand in the description in clear text, so unscrambling one
    // would spoil it.
    ASSERT_TRUE(fresh->LoadSettings(m_printer.get(), 7));
    EXPECT_EQ(Get(*fresh, "CommunityName"), "public") << "the description's default as it stands";
}

// A DEVMODE of the core driver: public part, the core's private part of `coreSize` bytes, then the
// plug-in's part.
std::vector<BYTE> Devmode(DWORD coreSize, DWORD pluginValues, LONG core)
{
    // The plug-in's part comes last, at the size of the public part plus coreSize. Its header
    // takes 32 bytes, so its values start at coreSize + 32 behind the public part.
    const std::vector<BYTE> part = PrivatePart(pluginValues);
    std::vector<BYTE> dm(sizeof(DEVMODEW) + coreSize + part.size(), 0);
    // The driver extra counts both private parts but not the public one. With 40 bytes for the
    // core and 1258 bytes of values it is 40 + 32 + 1258 = 1330.
    const WORD publicSize = sizeof(DEVMODEW), extra = WORD(coreSize + part.size());
    std::memcpy(dm.data() + offsetof(DEVMODEW, dmSize), &publicSize, 2);
    std::memcpy(dm.data() + offsetof(DEVMODEW, dmDriverExtra), &extra, 2);
    // The core's part carries its own size, at byte 8 for Unidrv and at byte 114 otherwise. A
    // reader needs it to find where the plug-in's part begins, and so has to know which core it is
    // dealing with.
    const DWORD sizeAt = core == Zqpf::kCoreDriverUnidrv ? 8 : 114;
    // A core part too short to hold the field gets none. With coreSize 0 the plug-in's part lies
    // directly behind the public part, and a size written there would run into its header.
    if (coreSize >= sizeAt + 2) std::memcpy(dm.data() + sizeof(DEVMODEW) + sizeAt, &coreSize, 2);
    std::memcpy(dm.data() + sizeof(DEVMODEW) + coreSize, part.data(), part.size());
    return dm;
}

// The private DEVMODE store reads a given DEVMODE's private part when it lies whole inside it;
// otherwise that store is not asked at all.
TEST(CPrinterDriverSettingsDevmodeTest, ValuesOfAGivenDevmodeComeFromItsPrivatePart)
{
    plvtest::CSamplePrinter printer;
    const auto d = plvtest::SampleDescription(kStamp);
    std::vector<BYTE> own = PrivatePart(535);
    // The attached part is the memory used when a call brings no DEVMODE. Its Copies is set to 3
    // so that the loop can show that calls with a DEVMODE leave it alone.
    CPrinterDriverSettings settings(d.get(), printer.get(), own.data());
    ASSERT_EQ(settings.SetValue(nullptr, 0, "Copies", "3"), S_OK);
    EXPECT_EQ(Get(settings, "Copies"), "3") << "the attached private part";

    // One DEVMODE and whether the private part in it can be found. Each starts out well formed;
    // change then spoils at most one thing, so that a refusal has a single cause.
    struct Row
    {
        const char* name;
        LONG core;
        DWORD coreSize;
        std::function<void(std::vector<BYTE>&)> change;
        bool located;
    };
    const std::vector<Row> rows = {
        {"Unidrv", Zqpf::kCoreDriverUnidrv, 40, [](std::vector<BYTE>&) {}, true},
        {"PostScript", Zqpf::kCoreDriverPostScript, 200, [](std::vector<BYTE>&) {}, true},
        {"no core part", Zqpf::kCoreDriverUnidrv, 0, [](std::vector<BYTE>&) {}, true},
        {"core not known yet", Zqpf::kCoreDriverUnknown, 40, [](std::vector<BYTE>&) {}, false},
        {"no signature", Zqpf::kCoreDriverUnidrv, 40,
         [](std::vector<BYTE>& dm) { dm[sizeof(DEVMODEW) + 44] = 0; }, false},
        {"values past the driver extra", Zqpf::kCoreDriverUnidrv, 40,
         [](std::vector<BYTE>& dm) {
             // 172 bytes hold the core's part, the header and only 100 of the 1258 bytes of
             // values. The buffer is still long enough, so the refusal has to come from the driver
             // extra and not from the size passed in.
             const WORD extra = 40 + 32 + 100;
             std::memcpy(dm.data() + offsetof(DEVMODEW, dmDriverExtra), &extra, 2);
         },
         false},
        {"a core size beyond the driver extra", Zqpf::kCoreDriverUnidrv, 40,
         [](std::vector<BYTE>& dm) {
             // 65520 is far more than the 1330 bytes of the driver extra, so a position worked out
             // from it would lie outside the DEVMODE.
             const WORD core = 0xFFF0;
             std::memcpy(dm.data() + sizeof(DEVMODEW) + 8, &core, 2);
         },
         false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The core kind is set by a free function and not on the settings object, so it outlasts
        // the row. It has to be set before the values are asked for, because it decides where the
        // core's size is read.
        Zqpf::SetCoreDriverKind(row.core);
        std::vector<BYTE> dm =
            Devmode(row.coreSize, 1258, row.core == Zqpf::kCoreDriverPostScript ? row.core : 0);
        row.change(dm);
        DEVMODEW* devmode = reinterpret_cast<DEVMODEW*>(dm.data());
        const HRESULT set = settings.SetValue(devmode, DWORD(dm.size()), "Copies", "7");
        const char* text = "untouched";
        // The text is preset to show that a call that fails still changes it, to the empty text.
        const HRESULT got = settings.GetValue(devmode, DWORD(dm.size()), "Copies", &text);
        if (row.located) {
            EXPECT_EQ(set, S_OK);
            ASSERT_EQ(got, S_OK);
            EXPECT_STREQ(text, "7");
            // Works out the position independently of the code under test: public part, core part,
            // 32 bytes of header, then the offset from the layout. With "no core part" the middle
            // term is 0. The byte found there must be the 7 just set.
            const DWORD valueArea = sizeof(DEVMODEW) + row.coreSize + 32;
            const DWORD copiesAt = valueArea + settings.GetStore(0)->GetItems().at("Copies")->GetOffset();
            EXPECT_EQ(dm[copiesAt], 7u);
        } else {
            EXPECT_EQ(set, E_FAIL);
            EXPECT_EQ(got, E_FAIL);
            EXPECT_STREQ(text, "");
        }
        EXPECT_EQ(Get(settings, "Copies"), "3") << "the attached part is not changed";
        BYTE* block = nullptr;
        // For store 0 the answer follows the same rule as the values. For store 5 it succeeds even
        // where the private part cannot be found, and the null block tells the caller to use the
        // store's own buffer.
        EXPECT_EQ(settings.LocateMemory(devmode, DWORD(dm.size()), 0, &block), row.located);
        EXPECT_TRUE(settings.LocateMemory(devmode, DWORD(dm.size()), 5, &block));
        EXPECT_EQ(block, nullptr) << "other stores use their own blocks";
    }
    Zqpf::SetCoreDriverKind(Zqpf::kCoreDriverUnidrv);
    std::vector<BYTE> dm = Devmode(40, 535, 0);
    BYTE* block = nullptr;
    // Store 0 needs 1258 bytes of values and 32 of header, 1290 in all, so 567 is refused.
    EXPECT_FALSE(settings.LocateMemory(reinterpret_cast<DEVMODEW*>(dm.data()), 535 + 32, 0, &block))
        << "a size not above the store's size plus the header";
}

// A feature found in two stores answers from the first in index order: here the printer's data
// says that the document-values store also lays out "Copies" of the private DEVMODE.
TEST(CPrinterDriverSettingsLookupTest, TheFirstStoreInIndexOrderThatHoldsAFeatureAnswers)
{
    plvtest::CSamplePrinter printer;
    const auto d = plvtest::SampleDescription(kStamp);
    std::vector<Zqpf::CFeatureLayoutEntry> nonDev;
    {
        // This first object writes the identifier and the proper layouts to the printer's data.
        // Only then can the layout of store 5 be replaced below: the identifier still matches
        // kStamp, so the next object reads the altered layout and does not make a new one.
        const CPrinterDriverSettings plain(d.get(), printer.get(), nullptr);
        nonDev = plain.GetStore(5)->GetLayout();
        Zqpf::CFeatureLayoutEntry copies = plain.GetStore(0)->GetItems().at("Copies")->GetLayoutEntry();
        // The borrowed entry still carries its offset in store 0. It is moved to the end of store
        // 5, so the layout goes on without a gap.
        copies.offset = WORD(plain.GetStore(5)->GetRequiredSize());
        nonDev.push_back(copies);
    }
    const std::vector<BYTE> blob = CFeatureDataCache::EncodeBlob(nonDev);
    ASSERT_TRUE(Zqpf::SetPrinterDataBufferAtRoot(printer.get(), u"FeatureDataCache_NonDev", blob.data(),
                                                 DWORD(blob.size())));

    std::vector<BYTE> part = PrivatePart(535);
    CPrinterDriverSettings settings(d.get(), printer.get(), nullptr);
    ASSERT_TRUE(settings.GetStore(5)->FindItem("Copies", nullptr));
    // Set directly in store 5, past the lookup, so that the two stores can hold different values
    // for the same name.
    ASSERT_EQ(settings.GetStore(5)->SetValue(nullptr, "Copies", "5"), S_OK);
    EXPECT_EQ(Get(settings, "Copies"), "5") << "without a private part the next store answers";
    // From here on store 0 has memory and can answer. It comes before store 5, so both the set and
    // the get below stop at it.
    settings.AttachPrivatePart(part.data());
    ASSERT_EQ(settings.SetValue(nullptr, 0, "Copies", "8"), S_OK);
    EXPECT_EQ(Get(settings, "Copies"), "8");
    const char* text = nullptr;
    ASSERT_EQ(settings.GetStore(5)->GetValue(nullptr, "Copies", &text), S_OK);
    EXPECT_STREQ(text, "5") << "the later store was not asked";
}

// GetValueBytes and SetValueBytes carry binary data through features that are read and set as
// text, two hexadecimal digits for each byte.
TEST(CPrinterDriverSettingsLookupTest, ByteValuesTravelAsHexadecimalText)
{
    plvtest::CSamplePrinter printer;
    const auto d = plvtest::SampleDescription(kStamp);
    CPrinterDriverSettings settings(d.get(), printer.get(), nullptr);
    const BYTE bytes[] = {0x01, 0xAB, 0xFF};
    ASSERT_EQ(settings.SetValueBytes("SpecialPagesSummary", bytes, 3), S_OK);
    // The feature holds 8283 bytes, so its text has 16566 digits. The three bytes set give the
    // first six, in lower case, and the remaining 16560 are zeros, so a short input is filled up
    // with zero bytes.
    EXPECT_EQ(Get(settings, "SpecialPagesSummary"), "01abff" + std::string(2 * 8283 - 6, '0'));
    // Filled with a value that is neither in the input nor zero, so a byte the call did not write
    // can be told from a padded one.
    std::vector<BYTE> out(8283, 0xEE);
    // The size works both ways: on the way in it is the room in the buffer, on the way out the
    // number of bytes needed.
    DWORD size = 8283;
    ASSERT_EQ(settings.GetValueBytes("SpecialPagesSummary", out.data(), &size), S_OK);
    EXPECT_EQ(out[0], 0x01);
    EXPECT_EQ(out[2], 0xFF);
    EXPECT_EQ(out[3], 0x00);
    // Too small on purpose. The caller learns the needed size from the failed call and can come
    // back with a larger buffer.
    size = 10;
    EXPECT_EQ(settings.GetValueBytes("SpecialPagesSummary", out.data(), &size), E_OUTOFMEMORY);
    EXPECT_EQ(size, 8283u) << "the bytes needed";
    size = 0;
    EXPECT_EQ(settings.GetValueBytes("SpecialPagesSummary", nullptr, &size), S_OK) << "the size query";
    EXPECT_EQ(size, 8283u);
    // Starts at a value other than the expected 0, so that the test notices if the call leaves the
    // size alone.
    size = 7;
    ASSERT_EQ(settings.SetValue(nullptr, 0, "UserCode", ""), S_OK);
    EXPECT_EQ(settings.GetValueBytes("UserCode", nullptr, &size), S_OK);
    EXPECT_EQ(size, 0u) << "an empty value needs no bytes";
    EXPECT_EQ(settings.GetValueBytes("SpecialPagesSummary", nullptr, nullptr), E_FAIL);

    // Three digits make one and a half bytes, so the text cannot be turned into bytes at all,
    // although the buffer has plenty of room.
    ASSERT_EQ(settings.SetValue(nullptr, 0, "UserCode", "abc"), S_OK);
    std::fill(out.begin(), out.end(), 0xEE);
    size = 64;
    EXPECT_EQ(settings.GetValueBytes("UserCode", out.data(), &size), E_FAIL) << "an odd length";
    ASSERT_EQ(settings.SetValue(nullptr, 0, "UserCode", "zz"), S_OK);
    EXPECT_EQ(settings.GetValueBytes("UserCode", out.data(), &size), E_FAIL) << "not hexadecimal";
    // The size query checks the digits too, so it does not promise a size for a text that could
    // not be converted afterwards.
    EXPECT_EQ(settings.GetValueBytes("UserCode", nullptr, &size), E_FAIL)
        << "not hexadecimal, asked its size";
    // Neither of the two failed conversions wrote to the buffer, so the text is judged before the
    // first byte is stored.
    EXPECT_EQ(out[0], 0xEE) << "the buffer is left unfilled";
    EXPECT_EQ(settings.GetValueBytes("NoSuchFeature", out.data(), &size), E_FAIL);
    EXPECT_EQ(settings.SetValueBytes("NoSuchFeature", bytes, 3), E_FAIL);
}

} // namespace

namespace {

// The seed corpora of the layout and private-part fuzz targets (fuzz/corpus/feature_layout and
// fuzz/corpus/private_part): the sample model's nine layouts, a layout that fails its checks,
// and DEVMODEs of both cores. The checked-in files must be what this test makes; to regenerate
// them after a deliberate change of the sample model, run it with PLV_UPDATE_CORPUS=1.
TEST(CPrinterDriverSettingsTest, FuzzSeedCorpusIsCurrent)
{
    plvtest::CSamplePrinter printer;
    const auto d = plvtest::SampleDescription(kStamp);
    const CPrinterDriverSettings settings(d.get(), printer.get(), nullptr);
    std::vector<std::pair<std::string, std::vector<BYTE>>> seeds;
    // The encoded layouts are the same bytes that the settings keep in the printer's data, one
    // seed for each store.
    for (int i = 0; i < CPrinterDriverSettings::kStoreCount; ++i)
        seeds.emplace_back("feature_layout/store" + std::to_string(i) + ".bin",
                           CFeatureDataCache::EncodeBlob(settings.GetStore(i)->GetLayout()));
    std::vector<BYTE> gap = seeds[0].second;
    // Flips a single bit in byte 26 of the blob of store 0. The length stays as it was, so it is
    // the contents that make this seed fail its checks.
    gap[8 + 12 + 6] ^= 1;
    seeds.emplace_back("feature_layout/gap.bin", gap);
    seeds.emplace_back("private_part/unidrv.bin", Devmode(40, 535, Zqpf::kCoreDriverUnidrv));
    seeds.emplace_back("private_part/postscript.bin", Devmode(200, 529, Zqpf::kCoreDriverPostScript));
    std::vector<BYTE> shortExtra = Devmode(40, 535, Zqpf::kCoreDriverUnidrv);
    // Sets the driver extra to 60, low byte first. The core's part takes 40 bytes and the header
    // 32, so the extra ends 20 bytes into the header and the plug-in's part cannot lie whole
    // inside it.
    shortExtra[offsetof(DEVMODEW, dmDriverExtra)] = 60;
    shortExtra[offsetof(DEVMODEW, dmDriverExtra) + 1] = 0;
    seeds.emplace_back("private_part/short_extra.bin", shortExtra);

    const std::string folder = std::string(PLV_SOURCE_DIR) + "/fuzz/corpus/";
    for (const auto& [name, bytes] : seeds) {
        SCOPED_TRACE(name);
        const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        // Only the presence of the variable counts, not its value. After writing, the test still
        // reads the file back and compares it, so a run that regenerates the corpus also proves
        // that the files were stored properly.
        if (std::getenv("PLV_UPDATE_CORPUS")) {
            ASSERT_TRUE(PlvCreateHostFolders(std::filesystem::path(folder + name).parent_path().string()));
            plvtest::WriteHostFile(folder + name, text);
        }
        bool ok = false;
        // The flag tells a file that could not be read from one that is empty.
        const std::string stored = plvtest::ReadHostFile(folder + name, &ok);
        ASSERT_TRUE(ok) << folder + name;
        EXPECT_TRUE(plvtest::BytesEqual(stored, text));
    }
}

} // namespace
