#pragma once
// The adapters of colour, image and quality settings. Each reads and writes the DEVMODE given
// (the model's own settings without one).
//
//   CDdmAdpt_FixedQuality      392 to 403  the fixed density of each colour and range (below)
//   CDdmAdpt_ColorTemperature  287         0 "5000K", 1 "6500K", 2 "9300K" of
//                                          "RGBColorTemperature" under "PS", else of
//                                          "ProColorTemperature"
//   CDdmAdpt_GammaCorrection   288         0 "Lightest" to 4 "Darkest" of "RGBGammaCorrection"
//                                          under "PS", else of "ProGammaCorrection"
//   CDdmAdpt_ICMMode           293         2 "GraphicsMode" "General"; "Expert" with the
//                                          "ImageAdjustmentMode" 1 "CMSAdjustment", 3
//                                          "ICMAdjustment", 4 "ComplementaryColorConversion"
//   CDdmAdpt_TonerSave         1320, 29199 toner saving on (1) or off (0), and its level
//   CDdmAdpt_NegativeImage     29215       "NegativeImage" "True" 1, else 0; listed only while
//                                          the model's "pfsst_ImagerType" is "Mono"
//   CDdmAdpt_GradationEnhance  1366        "GradationCorrection" "On" 1, else 0
// "Inverting" models (CDdmAdapter::IsInvertingModel) read and write the gradation with 0 and 1
// swapped. The printer language is the option of "PDLKind" in the DEVMODE.

#include "framework/ddm/CDdmAdapter.h"

namespace Zqpf {

// The twelve features "LowDensity_Cyan", "MiddleDensity_Cyan", "HighDensity_Cyan", then
// Magenta, Yellow and Black likewise (392 to 403), each a step "-3" to "3". The step travels as
// one bit of a byte: 1, 2, 4 for -3, -2, -1, 8 for 0 (and any other step), 16, 32, 64 for 1 to 3;
// the low range in bits 0 to 7, the middle in 8 to 15, the high in 16 to 23. A write of a value
// that is no single code of the identifier's byte (bits elsewhere included) writes "0". An
// identifier outside the table: E_FAIL. Values: the seven codes of the identifier's byte.
class CDdmAdpt_FixedQuality : public CDdmAdapter
{
public:
    using CDdmAdapter::CDdmAdapter;
    HRESULT SetIntValue(DEVMODEW* devmode, DWORD size, WORD id, INT value) override;
    HRESULT GetIntValue(DEVMODEW* devmode, DWORD size, WORD id, INT* value) override;
    void AppendSupportedIds(std::list<WORD>& ids) override;
    bool GetValueList(WORD id, std::list<INT32>& values) override;
};

// One of a fixed list of options, by its position, of the feature the printer language chooses
// (one for "PS", one for the others). Another option, a position outside the list or an
// unreadable "PDLKind": E_FAIL. Values: the positions.
class CDdmAdpt_LanguageOption : public CDdmAdapter
{
public:
    struct CChoice
    {
        WORD id;
        const char* postScript; // the feature under "PS"
        const char* other;      // under any other language
        const char* const* options;
        size_t count;
    };
    CDdmAdpt_LanguageOption(CDeviceModelMgr* manager, INT dataType, DWORD byteSize, const CChoice& choice);
    HRESULT SetIntValue(DEVMODEW* devmode, DWORD size, WORD id, INT value) override;
    HRESULT GetIntValue(DEVMODEW* devmode, DWORD size, WORD id, INT* value) override;
    void AppendSupportedIds(std::list<WORD>& ids) override;
    bool GetValueList(WORD id, std::list<INT32>& values) override;

private:
    // The feature of the DEVMODE's language; null when "PDLKind" cannot be read.
    const char* Feature(DEVMODEW* devmode, DWORD size);
    CChoice m_choice;
};

class CDdmAdpt_ColorTemperature : public CDdmAdpt_LanguageOption
{
public:
    CDdmAdpt_ColorTemperature(CDeviceModelMgr* manager, INT dataType, DWORD byteSize);
};

class CDdmAdpt_GammaCorrection : public CDdmAdpt_LanguageOption
{
public:
    CDdmAdpt_GammaCorrection(CDeviceModelMgr* manager, INT dataType, DWORD byteSize);
};

// Get: an unreadable "GraphicsMode", or "ImageAdjustmentMode" under "Expert", fails; options not
// named leave the value as it was (S_OK). Set: 1, 3 and 4 write "Expert", then the adjustment
// (answering the second write; the first stays when it fails); any other value writes "General"
// only.
class CDdmAdpt_ICMMode : public CDdmAdapter
{
public:
    using CDdmAdapter::CDdmAdapter;
    HRESULT SetIntValue(DEVMODEW* devmode, DWORD size, WORD id, INT value) override;
    HRESULT GetIntValue(DEVMODEW* devmode, DWORD size, WORD id, INT* value) override;
    void AppendSupportedIds(std::list<WORD>& ids) override;
    bool GetValueList(WORD id, std::list<INT32>& values) override;
};

// "TonerSave" ("Off", "On", "Light", "Lighter", "Lightest"); "pfsst_TonerSave" says whether the
// device offers levels ("On") or only on and off ("Off").
// Get (unreadable "TonerSave": E_FAIL): 1320 reads 0 for "Off", else 1; 29199 reads "Light" 1,
// "Lighter" and "On" 2, "Lightest" 3, else 0.
// Set: 1320 = 0 writes "Off"; 1320 = another value writes "On" on a device without levels, and
// "Lighter" on one with levels while saving is off (nothing while it is on); 29199 writes 1
// "Light", 2 "Lighter", 3 "Lightest", any other "Off", on a device with levels only. Both answer
// S_OK whatever the write answers; another identifier: E_FAIL.
class CDdmAdpt_TonerSave : public CDdmAdapter
{
public:
    using CDdmAdapter::CDdmAdapter;
    HRESULT SetIntValue(DEVMODEW* devmode, DWORD size, WORD id, INT value) override;
    HRESULT GetIntValue(DEVMODEW* devmode, DWORD size, WORD id, INT* value) override;
    void AppendSupportedIds(std::list<WORD>& ids) override;
    bool GetValueList(WORD id, std::list<INT32>& values) override;
};

// An unreadable option: E_FAIL. A write of 1 writes "True", of any other value "False".
class CDdmAdpt_NegativeImage : public CDdmAdapter
{
public:
    using CDdmAdapter::CDdmAdapter;
    HRESULT SetIntValue(DEVMODEW* devmode, DWORD size, WORD id, INT value) override;
    HRESULT GetIntValue(DEVMODEW* devmode, DWORD size, WORD id, INT* value) override;
    void AppendSupportedIds(std::list<WORD>& ids) override;
    bool GetValueList(WORD id, std::list<INT32>& values) override;
};

// An unreadable option: E_FAIL. A write of 1 (0 on an inverting model) writes "On", of any other
// value "Off".
class CDdmAdpt_GradationEnhance : public CDdmAdapter
{
public:
    using CDdmAdapter::CDdmAdapter;
    HRESULT SetIntValue(DEVMODEW* devmode, DWORD size, WORD id, INT value) override;
    HRESULT GetIntValue(DEVMODEW* devmode, DWORD size, WORD id, INT* value) override;
    void AppendSupportedIds(std::list<WORD>& ids) override;
    bool GetValueList(WORD id, std::list<INT32>& values) override;
};

} // namespace Zqpf
