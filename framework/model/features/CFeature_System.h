#pragma once
// The system features: what the machine and the print core the driver runs on are, as features
// the description's rules and the dialogs can read ("OSType", "CPUType", "PluginType").
//
// They belong to no description entry and to no store: each answers from a platform probe, has
// no attributes (so "*CustomizeFlag:" reads "None"), no data and no accessors, and refuses every
// write with E_FAIL. A read outside the feature's table fails with E_FAIL. They keep no state.
//   OSType      the version class of the running Windows (GetOSVersionType): 1 "Windows2000",
//               2 "WindowsXP", 3 "Windows2003", 4 "WindowsVista", 5 "Windows10OrLater"
//   CPUType     the native processor, asked through "GetNativeSystemInfo" of "Kernel32.dll"
//               (its "GetSystemInfo" when that entry is missing): x86 "Intelx86", x64 "AMD64"
//   PluginType  "UniDrv" on the Unidrv core, else "PScript"
// The virtual operations keep the base's declaration order.

#include "framework/model/features/CFeature.h"

namespace Zqpf {

class CFeature_System : public CFeature
{
public:
    // Over the plug-in model of `container` (model kind 0), never customised.
    CFeature_System(IDeviceModelMgr* owner, CDeviceModelContainer* container, const char* keyword);
    ~CFeature_System() override;

    /* 9 */ HRESULT BindAttributeAccessor(const char* child, CDDAttribute* accessor) override;
    /* 10 */ HRESULT GetOptionAttribute(const char* option, const char* name, DWORD* type, PBYTE* data,
                                        DWORD* size) override;
    /* 11 */ HRESULT BindOptionAttributeAccessor(const char* option, const char* child,
                                                 CDDAttribute* accessor) override;
    // 0.
    /* 12 */ INT GetFeatureType() override;
    // 11 (unknown).
    /* 13 */ BYTE GetInputType() override;
    /* 15 */ HRESULT DoGetFeatureAttribute(const char* name, DWORD* type, PBYTE* data, DWORD* size) override;
    /* 16 */ HRESULT DoGetData(PVOID buffer, DWORD* size) override;
    // DoGetOptionFromDevmode without a DEVMODE.
    /* 17 */ HRESULT DoGetOption(const char** option) override;
    /* 19 */ HRESULT DoSetOptionsInDevmode(DEVMODEW* devmode, DWORD size, BOOL resolveConflicts,
                                           const PRINT_FEATURE_OPTION* pairs, DWORD count, DWORD* written,
                                           DWORD* result) override;
    /* 20 */ HRESULT DoSetData(const void* data, DWORD size) override;
    /* 21 */ HRESULT DoSetOption(const char* option, DWORD* result) override;
};

class CFeature_OSType : public CFeature_System
{
public:
    CFeature_OSType(IDeviceModelMgr* owner, CDeviceModelContainer* container);
    /* 18 */ HRESULT DoGetOptionFromDevmode(DEVMODEW* devmode, DWORD size, const char** option) override;
    // The five option texts in version order.
    /* 24 */ HRESULT EnumModelOptions(const char*** options, DWORD* count) override;
};

class CFeature_CPUType : public CFeature_System
{
public:
    CFeature_CPUType(IDeviceModelMgr* owner, CDeviceModelContainer* container);
    // E_FAIL when "Kernel32.dll" cannot be loaded or has neither entry, and for any processor
    // but x86 and x64.
    /* 18 */ HRESULT DoGetOptionFromDevmode(DEVMODEW* devmode, DWORD size, const char** option) override;
    // "Intelx86", "AMD64".
    /* 24 */ HRESULT EnumModelOptions(const char*** options, DWORD* count) override;
};

class CFeature_PluginType : public CFeature_System
{
public:
    CFeature_PluginType(IDeviceModelMgr* owner, CDeviceModelContainer* container);
    // "PScript", "UniDrv", unrestricted.
    /* 1 */ HRESULT GetOptionList(const char*** options, DWORD* count, DWORD selection) override;
    /* 18 */ HRESULT DoGetOptionFromDevmode(DEVMODEW* devmode, DWORD size, const char** option) override;
};

} // namespace Zqpf
