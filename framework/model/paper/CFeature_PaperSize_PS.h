#pragma once
// CFeature_PaperSize_PS: "PaperSize" of a printer driven by the PostScript core.
//
// Fixed papers are measured by the PPD model (the attributes "PaperDimension", "ImageableArea"
// and "DisplayName" of the PPD option the description maps the paper to), matched to spooler
// forms by that display name alone, and the custom size is written as the PPD's custom page
// size in points ("PageSize" "CustomPageSize" with "%CustomPageSize" "w l 0 0 ShortEdge"). The
// printable area of the custom size and of forms is the sheet less the PPD's hardware margins
// ("HWMargins" of "SpecifySize": its first value on the left and right, its last at the top and
// bottom). The custom paper code is 32767. Without a PPD model every PPD measurement fails, and
// fixed papers keep their spooler form's size and area.

#include "framework/model/paper/CFeature_PaperSize.h"

namespace Zqpf {

class CFeature_PaperSize_PS : public CFeature_PaperSize
{
public:
    static constexpr INT kCustomPaperCode = 32767;

    using CFeature_PaperSize::CFeature_PaperSize;
    ~CFeature_PaperSize_PS() override;

    // E_FAIL without a PPD model; else the PPD model's answer.
    HRESULT SetCustomPaperInDevmode(DEVMODEW* devmode, DWORD size, INT32 width, INT32 length,
                                    DWORD* result) override;
    HRESULT GetModelPaperDimension(const char* option, INT32& width, INT32& length) override;
    bool GetModelPaperName(const char* option, LPCWSTR* name) override;
    DWORD FindSpoolerForm(const char* option, const FORM_INFO_1W* forms, DWORD count) override;
    bool ReadCustomImageableArea() override;
    bool SetCenteredImageableArea(CFormInfo& record) override;
    bool SetModelImageableArea(CFormInfo& record) override;
    INT GetCustomPaperCode() override;

private:
    // The PPD model's attribute of the PPD option behind `option`.
    HRESULT GetPpdOptionAttribute(const char* option, const char* attribute, DWORD* type, PBYTE* data,
                                  DWORD* size);
    // The hardware margins m0 and m3; false when they cannot be read.
    bool ReadHardwareMargins(INT32& side, INT32& edge);
};

} // namespace Zqpf
