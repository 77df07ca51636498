#pragma once
// The adapters of the custom paper forms, by their position in the form list (the shared forms
// first, then the user's own; CForm). Both are read only: a write answers S_OK and changes
// nothing, and a position beyond the list reads 0 or the empty name.
//
//   CDdmAdpt_CustomPaperSize   5889 to 5908 the width, 5909 to 5928 the length of form 0 to 19,
//                              in whole millimetres
//   CDdmAdpt_CustomPaperName   5929 to 5948 the name of form 0 to 19, 32 characters
// Any other identifier: E_FAIL. Every request asks the form manager afresh.

#include "framework/ddm/CDdmAdapter.h"

namespace Zqpf {

class CDdmAdpt_CustomPaperSize : public CDdmAdapter
{
public:
    using CDdmAdapter::CDdmAdapter;
    HRESULT SetIntValue(DEVMODEW* devmode, DWORD size, WORD id, INT value) override;
    HRESULT GetIntValue(DEVMODEW* devmode, DWORD size, WORD id, INT* value) override;
    void AppendSupportedIds(std::list<WORD>& ids) override;
};

class CDdmAdpt_CustomPaperName : public CDdmAdapter
{
public:
    using CDdmAdapter::CDdmAdapter;
    HRESULT GetStringValue(DEVMODEW* devmode, DWORD size, WORD id, std::u16string& value) override;
    HRESULT SetStringValue(DEVMODEW* devmode, DWORD size, WORD id, const std::u16string& value) override;
    void AppendSupportedIds(std::list<WORD>& ids) override;
};

} // namespace Zqpf
