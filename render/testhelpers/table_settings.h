#pragma once
// A settings model for the renderer's tests that serves renderer parameters (numbers and texts
// by identifier) and description keys from tables; what a table lacks answers E_FAIL.

#include "framework/model/manager/CDeviceModelMgr.h"

#include <map>
#include <string>

namespace plvrendertest {

class CTableSettings : public Zqpf::CDeviceModelMgr
{
public:
    std::map<WORD, INT32> numbers;
    std::map<WORD, std::u16string> texts;
    std::map<std::string, std::string> keys;

    HRESULT GetDdmIntValue(DEVMODEW*, DWORD, WORD id, INT32* value) override
    {
        const auto it = numbers.find(id);
        if (it == numbers.end()) return E_FAIL;
        *value = it->second;
        return S_OK;
    }
    HRESULT GetDdmDataNode(DEVMODEW*, DWORD, WORD id, LPCWSTR* text) override
    {
        const auto it = texts.find(id);
        if (it == texts.end()) return E_FAIL;
        *text = it->second.c_str();
        return S_OK;
    }
    HRESULT GetGlobalAttributeString(const std::string& attribute, std::string& value) override
    {
        const auto it = keys.find(attribute);
        if (it == keys.end()) return E_FAIL;
        value = it->second;
        return S_OK;
    }
};

} // namespace plvrendertest
