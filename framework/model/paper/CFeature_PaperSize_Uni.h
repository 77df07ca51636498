#pragma once
// CFeature_PaperSize_Uni: "PaperSize" of a printer driven by the Unidrv core.
//
// Fixed papers are measured by the GPD paper keywords the description carries for each option
// ("*PageDimensions:", "*PrintableOrigin:", "*PrintableArea:", pairs in master units), converted
// with the horizontal "*MasterUnits:" for both axes (units below 100, or none, count as 1200,
// so no conversion divides by zero), and matched to spooler forms by their "*dmPaperSize:" code
// or their registered form name ("*rcRegisterNameID:"). The custom size is written as
// DMPAPER_USER with its size in tenths (the custom paper code is that code, 256, so a Local form
// of the same size wins over the custom size). The printable area of the custom size and of
// forms is centred: the vertical margins are "*CustPrintableOriginY:", the horizontal ones
// "*CustPrintableOriginX:" unless the printable width would exceed "*MaxPrintableWidth:"
// (attributes of option "SpecifySize"). Every area then follows the margin settings: "Margins"
// "None" gives the whole sheet, and "SpecifyMargins" "On" the margins entry of the paper
// ("MarginsEntryN" whose "_PaperSize" is the paper while "SpecifyMarginsPaperSize" is "On",
// else "Margins"; its "_Left", "_Right", "_Top", "_Bottom" in tenths of a millimetre).
// The master units are read once and kept for the object's life.

#include "framework/model/paper/CFeature_PaperSize.h"

#include <string>

namespace Zqpf {

class CFeature_PaperSize_Uni : public CFeature_PaperSize
{
public:
    using CFeature_PaperSize::CFeature_PaperSize;
    ~CFeature_PaperSize_Uni() override;

    HRESULT SetCustomPaperInDevmode(DEVMODEW* devmode, DWORD size, INT32 width, INT32 length,
                                    DWORD* result) override;
    HRESULT GetModelPaperDimension(const char* option, INT32& width, INT32& length) override;
    bool GetModelPaperName(const char* option, LPCWSTR* name) override;
    // The models' reading, and "SpecifySize" in its place while the DEVMODE holds DMPAPER_USER.
    HRESULT GetModelOptionFromDevmode(DEVMODEW* devmode, DWORD size, const char** option) override;
    bool ReadCustomImageableArea() override;
    bool SetCenteredImageableArea(CFormInfo& record) override;
    bool SetModelImageableArea(CFormInfo& record) override;
    bool ApplyNoMargins(CFormInfo& record) override;
    bool ApplySpecifiedMargins(CFormInfo& record) override;
    INT GetCustomPaperCode() override;

    /* 63 */ virtual INT32 GetCustomOriginX();
    /* 64 */ virtual INT32 GetCustomOriginY();
    /* 65 */ virtual INT32 GetMaxPrintableWidth();
    // The attribute of option "SpecifySize" as a number of master units, in micrometres; 0 when
    // it cannot be read.
    /* 66 */ virtual INT32 GetCustomPaperAttribute(const char* attribute);
    /* 67 */ virtual std::string GetMarginsEntryName(const CFormInfo& record);

    // Units per inch of the GPD's lengths (horizontal "*MasterUnits:"), read once.
    INT32 GetMasterUnits();
    bool ParseUnitPair(std::string_view text, INT32& x, INT32& y);

private:
    bool ReadCustomAttribute(const char* attribute, INT32& value);
    // An option attribute of "PaperSize" as a pair of master units, in micrometres.
    bool ReadPair(const std::string& option, const char* attribute, INT32& x, INT32& y);
    void CentreArea(CFormInfo* record, INT32 width, INT32 length, INT32 originX, INT32 originY,
                    INT32 maxWidth);

    INT32 m_masterUnits = 0;
};

} // namespace Zqpf
