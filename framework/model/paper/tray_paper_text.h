#pragma once
// The texts of the paper the device reports in its trays, as the tray lists and the paper menus
// show them, and whether the driver talks to the device about them at all.
//
// The device configuration reading fills, per tray number n, "PaperSize_Tray"n (a PaperSize
// option, or "*Size:W,L" for a custom size in micrometres), "PaperType_Tray"n, "PaperColor_Tray"n
// (options of "PaperType" and "PaperColor"; those that begin with "Custom" may carry the user's
// name in "<option>_CustomName") and "PaperDirection_Tray"n ("LEF" or "SEF"). Those values come
// from outside: a size's W and L are read only as decimal digits that fit 32 bits, and every
// text is computed in 64 bits; anything else gives no text.
//
// A size name loaded in two or more trays is ambiguous once its bracketed dimensions are cut:
// the ambiguous-names text lists each such short name between "|" marks, and those trays show
// their full names. Texts are wide; a text function that cannot make its text answers false and
// leaves `out` empty. Nothing is kept; the caller's thread.

#include "platform/types.h"

#include <string>

namespace Zqpf {

class IDataMgr;

// Plug-in strings: the two feed-direction texts, and the brackets (first two characters)
// around a paper size's dimensions and around a paper type's weight.
inline constexpr UINT kFeedDirectionTextA = 35089;
inline constexpr UINT kFeedDirectionTextB = 35090;
inline constexpr UINT kSizeBracketsText = 35091;
inline constexpr UINT kWeightBracketsText = 35092;

// True when the driver talks to the device: "IsIEProtectedProcess" is not "True" (a missing one
// counts as not), and the tray-information feature of the feature set (GetTrayInfoFeatureName)
// is "On".
bool IsBidiCommunicationEnabled(IDataMgr* data);

// Cuts the last bracketed group (the brackets are the first two characters of plug-in string
// `bracketsId`) from `text` with one blank before it, when the last opening bracket comes before
// the last closing one, and, with `weightOnly`, the group holds a paper-weight unit.
void RemoveBracketedRemark(std::u16string& text, UINT bracketsId, IDataMgr* data, bool weightOnly);

// Whether a tray size value is a custom one: it begins with "*Size".
bool IsCustomTraySize(const std::string& value);
// A custom tray size "*Size:W,L": W and L in micrometres, decimal digits only, each fitting
// 32 bits; false for any other text (no ":" right after "*Size", no "," after it, an empty, signed,
// spaced or too large number).
bool ParseTraySize(const std::string& value, UINT32& width, UINT32& length);
// The text of a custom size: "210x297mm" (whole millimetres), or with `inches` "8.2x11.6""
// (whole inches and tenths, cut, not rounded).
std::u16string FormatTraySize(UINT32 width, UINT32 length, bool inches);
// Whether the default of "Units" is "Inches", into `inches`; false when it cannot be read.
bool ReadInchUnits(IDataMgr* data, bool& inches);

// The user's name of a custom paper option (the wide value of "<option>_CustomName"); false
// when it cannot be read or is empty.
bool GetCustomName(IDataMgr* data, const std::string& option, std::u16string& out);

// The size in tray feature `feature`: a named size by its "DisplayNameBase" (with
// `byDisplayName` by the option's display name, as the paper summary shows it), cut to its short
// name unless that is ambiguous (`duplicates`); a custom size in the default units.
bool GetTrayPaperSizeText(const std::string& feature, std::u16string& out, IDataMgr* data,
                          const std::u16string& duplicates, bool byDisplayName = false);
// Text 35090 or 35089 for "LEF" and "SEF" by "pfsst_FeedDirection" ("FB" swaps them).
bool GetTrayFeedDirectionText(const std::string& feature, std::u16string& out, IDataMgr* data);
// A paper type: the user's name of a custom type, else its display name without its weight.
bool GetTrayPaperTypeText(const std::string& feature, std::u16string& out, IDataMgr* data);
// A paper colour: the user's name of a custom colour, else its display name.
bool GetTrayPaperColorText(const std::string& feature, std::u16string& out, IDataMgr* data);

// The ambiguous-names text of the trays that hold paper: the "InputBin" options but hidden
// ones, "Auto" and "Auto_Type_Color"; "Bypass" only takes its tray number.
void EnumTrayPaperInfo(std::u16string& out, IDataMgr* data);

} // namespace Zqpf
