#pragma once
// CDdmAdpt_PaperInDevice: the paper loaded in each of twenty tray slots, six settings a slot.
//
// Identifiers, slot s from 1 to 15 and from 16 to 20:
//
//   kind  attribute       slots 1 to 15   slots 16 to 20   feature
//   1     paper size      6145 to 6159    6220 to 6224     "PaperSize_Tray<n>"
//   2     feed direction  6160 to 6174    6235 to 6239     "PaperDirection_Tray<n>"
//   3     paper type      6175 to 6189    6250 to 6254     "PaperType_Tray<n>"
//   4     paper width     6190 to 6204    6265 to 6269     "PaperWidth_Tray<n>"
//   5     paper length    6205 to 6219    6280 to 6284     "PaperLength_Tray<n>"
//   6     paper colour    6295 to 6309    6310 to 6314     "PaperColor_Tray<n>"
//
// Slots 1 to 7 are the trays 1 to 7 of the features and slot 11 is tray 8; the other slots have
// no feature: they read 0 and take every write without changing anything (S_OK).
//
// A high-capacity feeder ("HCFTray", while it has options) swaps slots before anything else:
// "HCF2" slot 17 with slot 7, "HCF1A3" slot 16 with slot 7, "HCF2A3" slot 18 with slot 7 and
// slot 19 with slot 11, each attribute with the same attribute.
//
// Values (each read from the tray's feature; a write writes it):
// - paper size: the number ("*DdmMap:" in "OutputPaperSize") of the "OutputPaperSize" option the
//   tray holds; a shared form without a number by its position k among the forms (shared ones
//   first, then the user's): 262 + k for the first five, 287 + k - 5 up to the twentieth, 275
//   beyond (and for a form not listed); 275 for a size of the tray's own ("*Size:short,long" in
//   hundredths of a millimetre); 273 for a slot that is not there (slots 3 and 4 with the
//   "TrayComposition" "4TrayHC", 5 and 6 without it; "*Undefined" when written); 0 written
//   changes nothing. A write of 275 takes the slot's width and length settings (millimetres,
//   0 when unreadable) and selects the first form within 10 mm of them, either way round, or
//   else writes the "*Size:" text. A tray option that is no paper and no "*Size:" reads 273
//   for the slots that the feeders know (below 6152; 6155 too while "HCFTray" offers "HCF2" or
//   "HCF2A3"; below 6151 without "HCFTray") and 0 for the others.
// - feed direction: "SEF" 2 and "LEF" 1, swapped (1 and 2) while "pfsst_FeedDirection" is "FB";
//   any other option 0; another value written is "*Undefined".
// - paper type and colour: the number of the option in "PaperType" (a write may also take a
//   number only "BypassPaperType" has) or "PaperColor"; an unlisted or empty type reads 28
//   ("*Undefined" when written), an unlisted colour 0.
// - width and length: millimetres; the feature holds hundredths. Slots that are not there read 0.
//   A write re-applies 275 to the slot's paper size while it reads 275, so that a size of the
//   tray's own follows the new dimension.
// Reads that cannot be made leave the value as it was where the paper size and width say so;
// nothing is cached, so every request asks the model and the forms afresh.

#include "framework/ddm/CDdmAdapter.h"

namespace Zqpf {

// One row of the tray attribute table.
struct CTrayAttribute
{
    WORD id;
    const char* feature; // null: the slot has no feature
    INT kind;            // 1 size, 2 direction, 3 type, 4 width, 5 length, 6 colour
};

class CDdmAdpt_PaperInDevice : public CDdmAdapter
{
public:
    using CDdmAdapter::CDdmAdapter;
    // The row of `id`, or null for an identifier not in the table.
    static const CTrayAttribute* FindTrayAttribute(WORD id);

    HRESULT SetIntValue(DEVMODEW* devmode, DWORD size, WORD id, INT value) override;
    HRESULT GetIntValue(DEVMODEW* devmode, DWORD size, WORD id, INT* value) override;
    // For each slot 1 to 15, then 16 to 20: width, length, size, direction, type, colour.
    void AppendSupportedIds(std::list<WORD>& ids) override;
    // True with no values: a tray takes what the device has.
    bool GetValueList(WORD id, std::list<INT32>& values) override;

private:
    // The identifier after the feeder's exchange; *state the feeder state (0 no feeder, 1 a
    // feeder, 2 one with "HCF2" or "HCF2A3").
    WORD Exchange(DEVMODEW* devmode, DWORD size, WORD id, INT* state);
    HRESULT GetPaperSize(DEVMODEW* devmode, DWORD size, WORD id, const char* feature, INT state, bool highCapacity,
                         INT* value);
    HRESULT SetPaperSize(DEVMODEW* devmode, DWORD size, WORD callerId, const char* feature, INT value);
};

} // namespace Zqpf
