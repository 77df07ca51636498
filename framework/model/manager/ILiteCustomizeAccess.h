#pragma once
// What the customisation records (CDriverCustomizeInfo, CCustomizeInfo) read when they are asked
// without a settings model: the light accessor of a DEVMODE reads the description directly, and
// answers these two reads as its own GetTopLevelValue and GetFeatureValue do.

#include "platform/types.h"

#include <list>
#include <string>

namespace Zqpf {

class ILiteCustomizeAccess
{
public:
    virtual ~ILiteCustomizeAccess() = default;
    // The value of the top-level entry `keyword` ("*PDCTID:"): S_OK and `value`, or a failure.
    virtual HRESULT GetTopLevelValue(const std::string& keyword, std::string& value) = 0;
    // The values of the entry `keyword` ("*CustomizeFlag:", "*DefaultOption:") of `feature`,
    // appended to `values`: S_OK, or a failure. On a customised driver "*DefaultOption:"
    // answers the customised default.
    virtual HRESULT GetFeatureValue(const std::string& feature, const std::string& keyword,
                                    std::list<std::string>& values) = 0;
};

} // namespace Zqpf
