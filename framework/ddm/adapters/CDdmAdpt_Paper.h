#pragma once
// The adapters of paper sizes by their numbers on the settings interface. The number of a paper
// option is that of GetDdmValueOfFeature (device_caps.h): its "*DdmMap:" for a printer's paper,
// 20000 + i for the i-th shared form, 10000 + i for the i-th of the user's own forms, 256 for
// an option without one, 0 for none.
//
//   CDdmAdpt_OutputPaperSize            262   the output paper: 267 for the same size as the
//                                             paper ("FitToNewPage" "Off", or "OutputPaperSize"
//                                             "SameAsPaperSize" on a KVL printer), else its
//                                             number; 311 and 312 name the long papers "LONG_A"
//                                             and "LONG_B"
//   CDdmAdpt_OutputPaperSize_PS         262   the output paper of the PostScript path: the
//                                             booklet's output paper while
//                                             "BookletFitToNewPage" is "On", else the paper
//                                             that "FitToNewPage" "On" fits onto
//                                             ("OutputPaperSize"), 267 for none
//   CDdmAdpt_PaperSize_PerfectBinding   29280 "FinishingSize", 29277 "BodyPaperSize", 29299
//                                             "CoverPaperSize": the number of the option
//   CDdmAdpt_PaperSizeForNQD            8     "PaperSize" by its "*DdmMap:" for the document-
//                                             marking library: 256 for the custom size and a
//                                             paper without one; read only, writes refused
//   CDdmAdpt_OutputPaperSizeForNQD      262   262 as CDdmAdpt_OutputPaperSize reads it, a
//                                             form's number (above 9999) given as 262; writes
//                                             refused
// The two last are made for the document-marking checks, not by the settings-interface manager.

#include "framework/ddm/CDdmAdapter.h"

namespace Zqpf {

// Writes: 267 as above (the first write's result); another number writes "FitToNewPage" "On"
// and the first "PaperSize" option of that number as "OutputPaperSize"; 311 and 312 then write
// "FitToNewPage" "On" and their long paper whether or not an option had the number, and answer
// the last write. A number no option has changes nothing (S_OK). A step that fails leaves the
// steps before it written. Values: 267, then the number of each "OutputPaperSize" option's paper
// of the same name.
class CDdmAdpt_OutputPaperSize : public CDdmAdapter
{
public:
    using CDdmAdapter::CDdmAdapter;
    HRESULT SetIntValue(DEVMODEW* devmode, DWORD size, WORD id, INT value) override;
    HRESULT GetIntValue(DEVMODEW* devmode, DWORD size, WORD id, INT* value) override;
    void AppendSupportedIds(std::list<WORD>& ids) override;
    bool GetValueList(WORD id, std::list<INT32>& values) override;
};

// Get: the number of "BookletOutputPaperSize" in that feature while booklet fitting is "On"
// and it has one; otherwise, while "FitToNewPage" is "On", the number in "PaperSize" of the
// option named by "OutputPaperSize" (256 when it has none); else 267. Always S_OK. Set: a failed
// read of "BookletFitToNewPage" is answered; 267 turns booklet fitting off while it is on, else
// "FitToNewPage"; another number selects the first option with that number of
// "BookletOutputPaperSize" while booklet fitting is on, else writes "FitToNewPage" "On" and the
// first option of "OutputPaperSize" with that number (the second write's answer). A number no
// option has writes nothing and answers the last number lookup (S_OK when the last option had a
// number). Values: the "PaperSize" number of each "OutputPaperSize" option but
// "SameAsPaperSize"; 267 is not among them.
class CDdmAdpt_OutputPaperSize_PS : public CDdmAdapter
{
public:
    using CDdmAdapter::CDdmAdapter;
    HRESULT SetIntValue(DEVMODEW* devmode, DWORD size, WORD id, INT value) override;
    HRESULT GetIntValue(DEVMODEW* devmode, DWORD size, WORD id, INT* value) override;
    void AppendSupportedIds(std::list<WORD>& ids) override;
    bool GetValueList(WORD id, std::list<INT32>& values) override;
};

// Writes the first option of the feature, in option order, with the number given (no such
// option: S_OK, nothing written; options that cannot be listed: that failure). Values: the
// "*DdmMap:" number of the "PaperSize" option of each option's name (an empty list when the
// options cannot be listed). An identifier outside the three names no feature (E_FAIL, no
// values).
class CDdmAdpt_PaperSize_PerfectBinding : public CDdmAdapter
{
public:
    using CDdmAdapter::CDdmAdapter;
    HRESULT SetIntValue(DEVMODEW* devmode, DWORD size, WORD id, INT value) override;
    HRESULT GetIntValue(DEVMODEW* devmode, DWORD size, WORD id, INT* value) override;
    void AppendSupportedIds(std::list<WORD>& ids) override;
    bool GetValueList(WORD id, std::list<INT32>& values) override;
};

// A "*DdmMap:" text of "0x" and hexadecimal digits (at most eight) or a signed decimal; any
// other text fails (E_FAIL) with the value 256.
class CDdmAdpt_PaperSizeForNQD : public CDdmAdapter
{
public:
    using CDdmAdapter::CDdmAdapter;
    HRESULT SetIntValue(DEVMODEW* devmode, DWORD size, WORD id, INT value) override;
    HRESULT GetIntValue(DEVMODEW* devmode, DWORD size, WORD id, INT* value) override;
    void AppendSupportedIds(std::list<WORD>& ids) override;
};

class CDdmAdpt_OutputPaperSizeForNQD : public CDdmAdpt_OutputPaperSize
{
public:
    using CDdmAdpt_OutputPaperSize::CDdmAdpt_OutputPaperSize;
    HRESULT SetIntValue(DEVMODEW* devmode, DWORD size, WORD id, INT value) override;
    HRESULT GetIntValue(DEVMODEW* devmode, DWORD size, WORD id, INT* value) override;
};

} // namespace Zqpf
