/*
 * Gives a caller typed function pointers into a library it loads at run time, so the program needs
 * no link against it. The caller loads kLibraryName, hands the module to Bind, and calls through
 * the members only if Bind answers null. The module handle is not kept here: the caller must keep
 * the library loaded for as long as it uses the pointers, and free it itself.
 */
#pragma once
// How a program reaches the settings-interface library: loaded by its name "plvddm.so" (found
// in the program's folder, as the system finds a library beside its program) and every
// function bound by its exported name.

#include "ddmif/plvddm.h"

#include "platform/module.h"

namespace plvddm {

inline constexpr const char* kLibraryName = "plvddm.so";

// The pointers are null until Bind runs. A Bind that fails leaves the table partly filled: members
// before the missing one are set, that one is null, and later ones keep what they held.
struct CDdmFunctions
{
    // Each member's name must be the exported name without "DdmDLL_", because Bind builds the
    // lookup text from it. A new function needs a member here and a line in Bind; without that
    // line its pointer stays null and Bind does not report it.
    PFN_DdmDLL_Initialize Initialize = nullptr;
    PFN_DdmDLL_InitializeEx InitializeEx = nullptr;
    PFN_DdmDLL_InitializeExSpecialOne InitializeExSpecialOne = nullptr;
    PFN_DdmDLL_Termination Termination = nullptr;
    PFN_DdmDLL_GetValue GetValue = nullptr;
    PFN_DdmDLL_SetValue SetValue = nullptr;
    PFN_DdmDLL_GetStringData GetStringData = nullptr;
    PFN_DdmDLL_GetLogFontData GetLogFontData = nullptr;
    PFN_DdmDLL_SetStringData SetStringData = nullptr;
    PFN_DdmDLL_SetLogFontData SetLogFontData = nullptr;
    PFN_DdmDLL_ExtractDevmode ExtractDevmode = nullptr;
    PFN_DdmDLL_ExtractDevmodeEx ExtractDevmodeEx = nullptr;
    PFN_DdmDLL_ReplaceDevmode ReplaceDevmode = nullptr;
    PFN_DdmDLL_ReplaceDevmodeEx ReplaceDevmodeEx = nullptr;
    PFN_DdmDLL_ExtractData ExtractData = nullptr;
    PFN_DdmDLL_ReplaceData ReplaceData = nullptr;
    PFN_DdmDLL_GetNQDData GetNQDData = nullptr;
    PFN_DdmDLL_SetNQDData SetNQDData = nullptr;
    PFN_DdmDLL_GetFontTable GetFontTable = nullptr;
    PFN_DdmDLL_SetFontTable SetFontTable = nullptr;
    PFN_DdmDLL_GetDDMSetting GetDDMSetting = nullptr;
    PFN_DdmDLL_SetDDMSetting SetDDMSetting = nullptr;
    PFN_DdmDLL_GetSupportIDList GetSupportIDList = nullptr;
    PFN_DdmDLL_GetSupportNameList GetSupportNameList = nullptr;
    PFN_DdmDLL_AccessibleData AccessibleData = nullptr;
    PFN_DdmDLL_ApplyData ApplyData = nullptr;
    PFN_DdmDLL_DeleteData DeleteData = nullptr;
    PFN_DdmDLL_DeleteAllData DeleteAllData = nullptr;
    PFN_DdmDLL_SaveData SaveData = nullptr;
    PFN_DdmDLL_SaveDataForUser SaveDataForUser = nullptr;
    PFN_DdmDLL_UpdateDeviceOptions UpdateDeviceOptions = nullptr;
    PFN_DdmDLL_EncryptString EncryptString = nullptr;

    // Binds every function of `module`; the name of the first one missing, or null when all are
    // there.
    const char* Bind(HMODULE module)
    {
// For GetValue this looks up "DdmDLL_GetValue" and casts the address to the member's own type. The
// cast checks nothing, so the PFN_ type must match the library's real signature. The return inside
// the macro leaves Bind itself, and the name it hands back is a string literal, which stays valid
// for the whole run.
#define PLV_DDM_BIND(name)                                                                                          \
    name = reinterpret_cast<decltype(name)>(reinterpret_cast<void (*)()>(GetProcAddress(module, "DdmDLL_" #name))); \
    if (!name) return "DdmDLL_" #name;
        // The order decides which name is reported: with SetValue and SaveData both missing, the
        // answer is "DdmDLL_SetValue" and GetStringData onwards is not looked up.
        PLV_DDM_BIND(Initialize)
        PLV_DDM_BIND(InitializeEx)
        PLV_DDM_BIND(InitializeExSpecialOne)
        PLV_DDM_BIND(Termination)
        PLV_DDM_BIND(GetValue)
        PLV_DDM_BIND(SetValue)
        PLV_DDM_BIND(GetStringData)
        PLV_DDM_BIND(GetLogFontData)
        PLV_DDM_BIND(SetStringData)
        PLV_DDM_BIND(SetLogFontData)
        PLV_DDM_BIND(ExtractDevmode)
        PLV_DDM_BIND(ExtractDevmodeEx)
        PLV_DDM_BIND(ReplaceDevmode)
        PLV_DDM_BIND(ReplaceDevmodeEx)
        PLV_DDM_BIND(ExtractData)
        PLV_DDM_BIND(ReplaceData)
        PLV_DDM_BIND(GetNQDData)
        PLV_DDM_BIND(SetNQDData)
        PLV_DDM_BIND(GetFontTable)
        PLV_DDM_BIND(SetFontTable)
        PLV_DDM_BIND(GetDDMSetting)
        PLV_DDM_BIND(SetDDMSetting)
        PLV_DDM_BIND(GetSupportIDList)
        PLV_DDM_BIND(GetSupportNameList)
        PLV_DDM_BIND(AccessibleData)
        PLV_DDM_BIND(ApplyData)
        PLV_DDM_BIND(DeleteData)
        PLV_DDM_BIND(DeleteAllData)
        PLV_DDM_BIND(SaveData)
        PLV_DDM_BIND(SaveDataForUser)
        PLV_DDM_BIND(UpdateDeviceOptions)
        PLV_DDM_BIND(EncryptString)
#undef PLV_DDM_BIND
        return nullptr;
    }
};

} // namespace plvddm
