#pragma once
// The pages after which separator sheets go: typed as a list of page numbers joined by commas
// ("3,10,25") and kept in the model as the twenty integer settings "SeparatorLocation01" to
// "SeparatorLocation20", sorted, the unused ones 0.
//
// A list is refused with a result code:
//   0  empty, or a valid list                     no message
//   1  nothing but commas                         message 68
//   2  a character other than 0-9 and ','         message 68 (a blank is refused too)
//   3  a page below 2 or above 9999               message 68 (a number of more than four
//                                                 digits, leading zeros aside, is above 9999)
//   4  more than twenty pages                     message 70
// Empty places between commas are skipped; duplicates and order are not checked.

#include "ui/controls/info/CDspInfo.h"

#include <array>
#include <string>
#include <vector>

namespace Zqpf {

class CCtrlBase;

inline constexpr int kSeparatorLocationCount = 20;
inline constexpr int kSeparatorLocationsEmptyOnlyCommas = 1;
inline constexpr int kSeparatorLocationsBadCharacter = 2;
inline constexpr int kSeparatorLocationsOutOfRange = 3;
inline constexpr int kSeparatorLocationsTooMany = 4;

// The code of `text`; `locations` gets the pages read up to where the parsing stopped, in the
// order typed.
int ParseSeparatorLocations(const std::string& text, std::vector<int>& locations);
// The non-zero integer values of `features`, in their order, joined by ","; empty when none.
std::string JoinSeparatorLocations(const std::vector<std::string>& features, IDataMgr* data);
// The message of `code` (none for 0) over the control's dialog.
void ShowSeparatorLocationsError(CCtrlBase& control, int code);
// "SeparatorLocation01" ... "SeparatorLocation20".
const std::vector<std::string>& SeparatorLocationFeatures();

// The display information of the page-list box: its text is the box's, the model's list is the
// twenty settings.
class CDspInfo_SeparatorLocations : public CDspInfo_Text
{
public:
    CDspInfo_SeparatorLocations(IDataMgr* data, CCtrlBase* control);

    // The model's list becomes the text only when the text is empty (a typed text is kept);
    // whether it changed.
    bool ReloadValue() override;
    // A valid text written sorted into the twenty settings, the rest 0; false (nothing written)
    // for a refused one.
    bool ApplyValue() override;

private:
    std::vector<std::string> m_features;
    CCtrlBase* m_control;
};

} // namespace Zqpf
