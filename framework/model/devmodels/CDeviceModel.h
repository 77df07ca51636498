#pragma once
// CDeviceModel: one source of features, options, attributes and current values.
//
// A feature's facts can come from three sources: the framework's own device description (the
// plug-in model, CDeviceModel_PlugIn), the core driver's GPD or PPD (through the core helper),
// and the public DEVMODE. Each is wrapped by a device model, and all implement this interface;
// the device model container holds them under the model kinds 0 (plug-in), 1 (GPD or PPD) and
// 2 (public), and feature objects and the device model manager reach a source only through it.
//
// Conventions of every model:
// - Keywords are narrow UTF-8 texts compared byte for byte; a feature/option pair is the core's
//   PRINT_FEATURE_OPTION record. The enumerations and the GPD/PPD operations take the argument
//   lists of the print core helper's operations of the same names, so a core model can pass
//   them on unchanged.
// - Attribute answers are (type, data, size) with the core's type codes: 1 boolean (one byte),
//   2 integer, 4 unsigned 32-bit, 5 narrow text (UTF-8, the size counts the NUL), 6 wide text
//   (the size in bytes counts the NUL), 7 binary, 8 size {width, height}, 9 rectangle {left,
//   top, right, bottom}. The data stays owned by the answering model (or the description, or a
//   constant); callers never free it, and it stays valid while the model lives.
// - Entries are description entry handles; a null handle means the top level.
// - A model that does not implement an operation answers as this base does: success without
//   output for operations 1 to 20, nothing for 26 to 33, E_FAIL for 21 to 25 and 34 to 37, and 3
//   ("not loaded or not held") for 38.
// - A model is used by one thread at a time and takes no lock.
//
// The virtual operations keep their declaration order (their positions are part of the contract
// between the models); operations 2, 20 and 35 have no behaviour in any model and hold their
// places.

#include "platform/devmode.h"
#include "platform/errors.h"
#include "platform/printcore.h"
#include "platform/types.h"

#include "framework/description/CDxdEntryHandle.h"

#include <list>
#include <string>

struct IPrintCoreHelperPS;
struct IPrintCoreHelperUni;

namespace Zqpf {

class CDDAttribute;

class CDeviceModel
{
public:
    CDeviceModel() = default;
    CDeviceModel(const CDeviceModel&) = delete;
    CDeviceModel& operator=(const CDeviceModel&) = delete;

    /* 0 */ virtual ~CDeviceModel();
    // Appends the entry of every feature to *out.
    /* 1 */ virtual HRESULT EnumFeatureEntries(std::list<CDxdEntryHandle>* out);
    /* 2 */ virtual HRESULT ReservedOperation2();
    // The feature keywords and their number; the array is the model's and is never written.
    /* 3 */ virtual HRESULT EnumFeatures(const char*** features, DWORD* count);
    /* 4 */ virtual HRESULT EnumOptionsOfEntry(const CDxdEntryHandle* feature, const char*** options,
                                               DWORD* count);
    /* 5 */ virtual HRESULT EnumOptions(const char* feature, const char*** options, DWORD* count);
    /* 6 */ virtual HRESULT GetFontSubstitution(LPCWSTR trueTypeFont, LPCWSTR* deviceFont);
    // The feature's binary value into `buffer` of *size bytes.
    /* 7 */ virtual HRESULT GetFeatureData(const char* feature, PVOID buffer, DWORD* size);
    // The feature's current option (or value as text).
    /* 8 */ virtual HRESULT GetOption(const char* feature, const char** option);
    // The option held in `devmode` of `size` bytes.
    /* 9 */ virtual HRESULT GetOptionFromDevmode(DEVMODEW* devmode, DWORD size, const char* feature,
                                                 const char** option);
    /* 10 */ virtual HRESULT SetFontSubstitution(LPCWSTR trueTypeFont, LPCWSTR deviceFont);
    /* 11 */ virtual HRESULT SetFeatureData(const char* feature, const void* data, DWORD size);
    /* 12 */ virtual HRESULT SetOption(const PRINT_FEATURE_OPTION* pair, DWORD* result);
    /* 13 */ virtual HRESULT SetOptionInDevmode(DEVMODEW* devmode, DWORD size,
                                                const PRINT_FEATURE_OPTION* pair, DWORD* result);
    /* 14 */ virtual HRESULT SetOptionsInDevmode(DEVMODEW* devmode, DWORD size, BOOL resolveConflicts,
                                                 const PRINT_FEATURE_OPTION* pairs, DWORD count,
                                                 DWORD* written, DWORD* result);
    /* 15 */ virtual HRESULT GetFeatureAttributeOfEntry(const CDxdEntryHandle* feature, const char* attribute,
                                                        DWORD* type, PBYTE* data, DWORD* size);
    /* 16 */ virtual HRESULT GetFeatureAttribute(const char* feature, const char* attribute, DWORD* type,
                                                 PBYTE* data, DWORD* size);
    /* 17 */ virtual HRESULT GetGlobalAttribute(const char* attribute, DWORD* type, PBYTE* data, DWORD* size);
    /* 18 */ virtual HRESULT GetOptionAttributeOfEntry(const CDxdEntryHandle* feature, const char* option,
                                                       const char* attribute, DWORD* type, PBYTE* data,
                                                       DWORD* size);
    /* 19 */ virtual HRESULT GetOptionAttribute(const char* feature, const char* option,
                                                const char* attribute, DWORD* type, PBYTE* data, DWORD* size);
    /* 20 */ virtual HRESULT ReservedOperation20();
    // Attribute accessors (CDDAttribute) bound to an entry: the top-level entry with a keyword,
    // or the first child with a keyword of an entry, a feature, an option under a feature entry,
    // an option of a feature.
    /* 21 */ virtual HRESULT BindTopLevelAccessor(const char* keyword, CDDAttribute* accessor);
    /* 22 */ virtual HRESULT BindChildAccessor(const CDxdEntryHandle* entry, const char* child,
                                               CDDAttribute* accessor);
    /* 23 */ virtual HRESULT BindFeatureChildAccessor(const char* feature, const char* child,
                                                      CDDAttribute* accessor);
    /* 24 */ virtual HRESULT BindOptionChildAccessor(const CDxdEntryHandle* feature, const char* option,
                                                     const char* child, CDDAttribute* accessor);
    /* 25 */ virtual HRESULT BindFeatureOptionChildAccessor(const char* feature, const char* option,
                                                            const char* child, CDDAttribute* accessor);
    // Settings transfer of a kind to or from the stores of `target` (a printer handle): save
    // direction, then load direction.
    /* 26 */ virtual void TransferSettings(HANDLE target, INT kind);
    /* 27 */ virtual void TransferSettingsEx(HANDLE target, INT kind);
    // The container's rebinding of a model to new sources.
    /* 28 */ virtual void RebindPublicData(DEVMODEW* devmode);
    /* 29 */ virtual void RebindPlugInParameter(PVOID privateArea);
    /* 30 */ virtual void RebindPsCoreHelper(IPrintCoreHelperPS* helper);
    /* 31 */ virtual void RebindUniCoreHelper(IPrintCoreHelperUni* helper);
    // A named set of settings (favourite) moving to or from the core's and public models.
    /* 32 */ virtual void SaveFavoriteSettings(HANDLE printer, std::u16string name);
    /* 33 */ virtual void LoadFavoriteSettings(HANDLE printer, std::u16string name);
    /* 34 */ virtual HRESULT EnumDeviceFonts(const char*** fonts, DWORD* count);
    /* 35 */ virtual HRESULT ReservedOperation35();
    /* 36 */ virtual HRESULT GetDeviceFontAttribute(const char* font, const char* attribute, DWORD* type,
                                                    PBYTE* data, DWORD* size);
    /* 37 */ virtual HRESULT BindDeviceFontChildAccessor(const char* font, const char* child,
                                                         CDDAttribute* accessor);
    // The state of the feature's value in storage 0 to 8 (0 read with a default, 1 read, 2
    // changed, 3 not loaded or not held).
    /* 38 */ virtual INT GetStoredValueState(INT storage, const char* feature);
};

} // namespace Zqpf
