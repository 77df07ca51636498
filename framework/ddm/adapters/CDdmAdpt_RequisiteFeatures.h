#pragma once
// CDdmAdpt_RequisiteFeatures: fixed answers for settings every printer must answer but whose
// feature the description does not declare with "*DdmMap:" (so the description's own settings
// do not serve them): 271 image quality 1, 1318 print as gray 0, 270 output colour 1, 8 paper
// size 9 (A4), 383 margins 0, 1355 barcode mode 0 ("ImageQuality", "PrintAsGray",
// "OutputColor", "PaperSize", "Margins", "BarcodeMode"). Read only: a write answers S_OK and
// changes nothing. The registry keeps it only while it serves an identifier (HasSupportedIds).

#include "framework/ddm/CDdmAdapter.h"

namespace Zqpf {

class CDdmAdpt_RequisiteFeatures : public CDdmAdapter
{
public:
    using CDdmAdapter::CDdmAdapter;
    HRESULT SetIntValue(DEVMODEW* devmode, DWORD size, WORD id, INT value) override;
    // An identifier not among the six leaves the value as it was; always S_OK.
    HRESULT GetIntValue(DEVMODEW* devmode, DWORD size, WORD id, INT* value) override;
    // The identifiers of the undeclared features, asked of the description at each call.
    void AppendSupportedIds(std::list<WORD>& ids) override;
    // The one value of the identifier.
    bool GetValueList(WORD id, std::list<INT32>& values) override;

    // Whether AppendSupportedIds lists an identifier.
    virtual bool HasSupportedIds();
};

} // namespace Zqpf
