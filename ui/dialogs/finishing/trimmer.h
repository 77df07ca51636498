#pragma once
// The trim width of a booklet's fore edge. It is bounded by half the long edge L of the
// booklet's paper (in tenths of a millimetre): the trimming paper's long edge while "BookletTrim"
// is on, else the long edge stored when the trimmer dialog was last confirmed with trimming on
// ("TrimWidthLongEdgeSize"). The box shows, and the model keeps, the two parts of that half: the
// shown value is L / 2 - the model's, so the shown range runs from L / 2 - "*MaxValue:" to
// L / 2 - "*MinValue:". A bound below 0 (a "*MaxValue:" above L / 2) is shown with its sign.
//
// The texts follow "Units" ("Inches" in hundredths of an inch, else tenths of a millimetre) and
// the user's decimal separator ("DecimalComma"). The description's formats ("InputRange" with
// three "%s", the trimming size's "%1" and "%2") are filled by hand, whole: a stray "%" stays.

#include "ui/controls/info/CDspInfo.h"

#include <memory>
#include <string>

namespace Zqpf {

class CCtrlBase;

// L / 2 - `m`; 0 when L cannot be found (then whatever `m` is).
int GetMaxTrimWidth(int m, IDataMgr* data);
// L itself: false when it cannot be found.
bool GetTrimLongEdge(IDataMgr* data, int& longEdge);

// Tenths of a millimetre as hundredths of an inch, rounded half away from zero.
int TrimTenthsToHundredths(int tenths);
// `value` (hundredths in inches, tenths otherwise) with the separator of "DecimalComma".
std::u16string FormatTrimWidth(CCtrlBase& control, int value);
// The trimming size's number: `value` (as FormatTrimWidth takes it) by the decimal formatter.
std::u16string FormatTrimmingSize(CCtrlBase& control, int value);

class CDspInfo_TrimWidth : public CDspInfo_Value
{
public:
    using CDspInfo_Value::CDspInfo_Value;

    // The shown value from the model's: GetMaxTrimWidth of it; whether it changed.
    bool ReloadValue() override;
    // The model's value from the shown one, when they no longer add up to L / 2.
    bool ApplyValue() override;
    INT GetMaxValue() const override;
    INT GetMinValue() const override;
};

// The trim width's display information, unbound.
std::unique_ptr<CDspInfo> CreateTrimWidthInfo(IDataMgr* data);

} // namespace Zqpf
