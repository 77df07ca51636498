#pragma once
// CDdmAdapter_SimpleMap: the adapter of every setting that the device description declares
// (CDdmFeature), data type 4.
//
// It serves all declared identifiers, ascending, and answers each by its declaration:
// - PickOne: the number of the feature's current option in the DEVMODE; a number written
//   selects the first option that carries it (E_FAIL when none does).
// - Integer: the option text read as a decimal number; a number written as decimal text.
//   Settings wider than 32 bits are not read. A number kept encrypted (below) reads as 0.
// - Text: the option text, UTF-8 in the model, wide on the interface (capacity: the declared
//   byte size / 2 characters). The value of a feature kept encrypted ("*Security:" "Encrypt",
//   a password or PIN) reads as the empty text: the settings interface is open to any program
//   that holds a device context of the printer, and a stored secret never leaves the driver.
// - Logfont: the feature's binary value, a wide LOGFONT of the declared byte size (at most
//   92 bytes); the ANSI form widens and narrows the face name. A face name must end within its
//   32 characters: one that does not, or does not fit 31 characters in the other form, is
//   refused with E_FAIL and nothing is written or handed out cut.
// Kind and size: 0 and 4 for PickOne and Integer, 1 and byte size / 2 for a text, 2 and 60 for
// a LOGFONT; 0 (kind untouched) for an identifier not declared.

#include "framework/ddm/CDdmAdapter.h"

#include <vector>

namespace Zqpf {

class CDdmFeature;

class CDdmAdapter_SimpleMap : public CDdmAdapter
{
public:
    // `declared` is borrowed and outlives the adapter.
    CDdmAdapter_SimpleMap(CDeviceModelMgr* manager, CDdmFeature* declared);
    ~CDdmAdapter_SimpleMap() override;

    HRESULT SetIntValue(DEVMODEW* devmode, DWORD size, WORD id, INT value) override;
    HRESULT GetIntValue(DEVMODEW* devmode, DWORD size, WORD id, INT* value) override;
    HRESULT SetLogFontW(WORD id, const LOGFONTW& font) override;
    HRESULT SetLogFontA(WORD id, const LOGFONTA& font) override;
    HRESULT GetLogFontW(WORD id, LOGFONTW* font) override;
    HRESULT GetLogFontA(WORD id, LOGFONTA* font) override;
    void AppendSupportedIds(std::list<WORD>& ids) override;
    DWORD GetDataType(WORD id, INT* kind) override;
    bool GetValueList(WORD id, std::list<INT32>& values) override;
    HRESULT GetStringValue(DEVMODEW* devmode, DWORD size, WORD id, std::u16string& value) override;
    HRESULT SetStringValue(DEVMODEW* devmode, DWORD size, WORD id, const std::u16string& value) override;
    bool GetValueInfo(WORD id, std::string& feature, INT* dataType, DWORD* byteSize) override;

    // An identifier that another adapter serves in front of this one: this adapter no longer
    // lists it, and still reads and writes its feature for that adapter.
    void LeaveToFront(WORD id) { m_leftToFront.push_back(id); }

private:
    bool Declared(WORD id, std::string& feature, INT* kind, INT* byteSize);
    // The feature's value is kept encrypted ("*Security:" "Encrypt").
    bool IsSecret(const std::string& feature);

    CDdmFeature* m_declared;
    std::vector<WORD> m_leftToFront;
};

} // namespace Zqpf
