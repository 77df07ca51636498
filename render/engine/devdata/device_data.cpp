/*
 * Opens and closes a model's pair of device data files as one heap record, and reads single
 * parameters through the parameter engine, folding numbers and text pointers into one integer; the
 * text read builds on the integer read.
 */
#include "render/engine/devdata/device_data.h"

#include "render/engine/files/files.h"
#include "render/engine/global_memory.h"
#include "render/engine/params/param_engine.h"

#include <cstring>
#include <new>

XLDeviceData* XLLoadDeviceData(HANDLE printer)
{
    auto* data = new (std::nothrow) XLDeviceData;
    if (!data) return nullptr;
    CXLBufferPtr<WCHAR> path(XLFindDddFile(printer));
    // A failed search leaves no path and a failed open frees the record, so the caller gets a
    // record with both files open or null.
    if (!path || XLOpenDeviceData(path.get(), &data->keys, &data->values) != kXLDddOk) {
        delete data;
        return nullptr;
    }
    return data;
}

void XLFreeDeviceData(XLDeviceData* data)
{
    if (!data) return;
    XLDddCloseFile(&data->values);
    XLDddCloseFile(&data->keys);
    delete data;
}

UINT_PTR XLGetEffectiveParam(XLPDEV* pdev, WORD id, WORD type, DWORD size)
{
    // An identifier the tables do not know has no value, whatever width the caller asks.
    if (!XLLookupParam(pdev, id, nullptr)) return kXLParamUnavailable;
    WORD readType = type;
    DWORD length = size;
    BYTE value[8] = {};
    if (XLReadParam(id, pdev, &readType, &length, value) != kXLParamOk) return kXLParamUnavailable;
    if (readType == kXLTypeText || readType == kXLTypeLogFont) {
        const void* pointer = nullptr;
        std::memcpy(&pointer, value, sizeof pointer);
        return reinterpret_cast<UINT_PTR>(pointer);
    }
    // Starting from zero extends short reads: the two bytes 58 02 become 600.
    UINT64 number = 0;
    std::memcpy(&number, value, length < 8 ? length : 8);
    return static_cast<UINT_PTR>(number);
}

std::u16string XLGetEffectiveText(XLPDEV* pdev, WORD id)
{
    const UINT_PTR value = XLGetEffectiveParam(pdev, id, kXLTypeText, 8);
    if (value == kXLParamUnavailable || value == 0) return {};
    return reinterpret_cast<const WCHAR*>(value);
}
