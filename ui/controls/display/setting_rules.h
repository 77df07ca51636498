#pragma once
// Small questions about the current settings that several displays and the opening of a sheet
// ask: whether a feature reads a given option, the shortest passcode the administrator allows,
// and whether a folded and stapled booklet's subsets hold more sheets than the device can fold.
// Each reads the model afresh through the data-manager facade (borrowed; null answers as an
// unreadable setting). One UI thread.

#include "platform/types.h"

#include <string>

namespace Zqpf {

class IDataMgr;

// True when `feature` reads and its option is exactly `option`; false otherwise.
bool IsSettingEqual(IDataMgr* data, const std::string& feature, const std::string& option);
// The option of `feature`; empty when it cannot be read.
std::string GetSettingOption(IDataMgr* data, const std::string& feature);

// True when the mixed-size job follows its second pattern: "pfsst_MixSizeSettingPattern" is
// "Second", "FitToOrientation" is "On" and "EnableMixSizePrint" is "True" (asked in this order,
// stopping at the first that fails).
bool IsMixSizeSecondPattern(IDataMgr* data);

// The partner of a size of the mixed-size pairs (A3 and A4, B4 and B5, Tabloid and Letter, 8KAI
// and 16KAI, 8KAI_GCO and 16KAI_GCO, either way; names compared exactly); false with an empty
// text for another size.
bool GetPairedPaperSize(const std::string& paperSize, std::string& paired);
// True when `paperSize` is one of the sizes that the description's macro (for example
// "@CM_PaperSize_Big") lists for "PaperSize"; false when the macro cannot be read.
bool IsPaperSizeIn(IDataMgr* data, const char* macro, const std::string& paperSize);
// The same for the current "PaperSize"; false when it cannot be read.
bool IsCurrentPaperSizeIn(IDataMgr* data, const char* macro);

// How far the controls below the finisher's place move up on a printer without a finisher, in
// dialog units (`dx` always 0): true with `dy` from plug-in text 352501 (its leading decimal
// number, blanks and a sign allowed; 0 without one) when the page language is not "KVL",
// "Finisher" is "None", "pfsst_FeatureSet" is not "ZQ" and "CoilPunch" is not "True"; false
// with both 0 otherwise. The text's id lies above a string table's 16-bit ids, so a loader that
// takes it names no text and the offset stays 0.
bool GetFinisherFeatureSet(IDataMgr* data, INT32& dx, INT32& dy);
inline constexpr UINT kFinisherOffsetText = 352501;

// The fewest characters a passcode or billing password must have: "MinDigitPasscode" read as
// text, "1" to "12" give 1 to 12; "0", any other value and an unreadable setting give 0.
int GetMinPasscodeDigits(IDataMgr* data);

// The most sheets per subset of a folded and stapled booklet: the decimal digits after the last
// "_" of the option of "MaxBookletNumber" (the whole option when it has none; 0 without leading
// digits or when the setting cannot be read).
int GetMaxBookletNumber(IDataMgr* data);

// True exactly when "PageLayout" is "Booklet", "Divide" is "CustomSubsets", "BookletFinishing"
// is "FoldAndStaple" and "SheetsPerSubsets" (0 when unreadable) is above GetMaxBookletNumber,
// which is above 0 (a limit of 0 is no limit).
bool IsBookletSubsetOverLimit(IDataMgr* data);

// True when the customization or the administrator's pre-configuration (MakePreConfig) makes
// "SamplePrint" or "SecurePrint" the default of "JobType": such a job-type dialog opens with
// its job-type command. The pre-configuration is read once per call.
bool IsSampleOrSecureDefaultJobType(IDataMgr* data);

} // namespace Zqpf
