/*
 * Fetches job-owner and host-address texts from an optional library that is loaded on first need
 * and kept in the caller's record. A request picks the library entry, by the settings in the case
 * of the job owner, makes sure the library is loaded and that entry was found, and passes the
 * answer through AcceptText. The caller ends with UnloadJobOwnerDll, after which the same record
 * can load again.
 */
#include "framework/model/outside/job_owner.h"

#include "framework/foundation/outside_library.h"
#include "framework/foundation/strings.h"
#include "framework/model/manager/IDeviceModelMgr.h"

#include "platform/errors.h"
#include "platform/module.h"

#include <cstring>
#include <string>

namespace Zqpf {

namespace {

constexpr WORD kOwnerKind = 5;
constexpr WORD kOwnerFlag = 1;

// After a call of the library: true when it answered success and left a terminator inside the
// caller's buffer. A buffer without one is emptied, so that no caller reads past it.
bool AcceptText(int result, char* out, WORD size)
{
    if (size == 0) return false;
    // The search is bounded by the buffer's real size and does not rely on any length the library
    // reports. When a terminator is found but the result is 0, the text stays in the buffer, so
    // callers must go by the return value.
    if (!std::memchr(out, 0, size)) {
        out[0] = '\0';
        return false;
    }
    return result != 0;
}

} // namespace

bool LoadJobOwnerDll(JobOwnerLibrary& library)
{
    if (library.module) return true;
    std::string name;
    if (!library.model || FAILED(library.model->GetGlobalAttributeString("*DHDLL:", name))) name.clear();
    const std::u16string path = PathBesidePlugIn(Utf8ToWString(name));
    if (path.empty()) return false;
    // With a full path, this flag makes Windows look for the library's own dependencies in that
    // library's folder first.
    HMODULE module = LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (!module) return false;
    library.module = module;
    // A missing entry does not fail the load; it stays null, and each function tests the one it
    // needs before calling.
    library.isValidJobOwner = GetProcAddress(module, "DHIsValidJobOwnerStringCodeAndLengthW");
    library.jobOwnerFromInput =
        GetProcAs<DHGetKVORStringOfJobOwnerFromInputW_t>(module, "DHGetKVORStringOfJobOwnerFromInputW");
    library.jobOwnerFromUserHostName = GetProcAs<DHGetKVORStringOfJobOwnerStringFromUserHostName_t>(
        module, "DHGetKVORStringOfJobOwnerStringFromUserHostName");
    library.hostAddress = GetProcAs<DHGetKVORStringOfHostAddress_t>(module, "DHGetKVORStringOfHostAddress");
    library.nup = GetProcAddress(module, "DHGetKVORStringOfNup");
    return true;
}

bool GetJobOwnerString(JobOwnerLibrary& library, char* out, WORD size)
{
    std::string setting;
    // The user's setting is read only when the administrator's cannot be; a readable administrator
    // value decides, even an unknown one. A null model leaves the setting empty, so the branches
    // below that use the model are not entered.
    if (library.model && FAILED(library.model->GetOptionString("SpecifyJobOwnerName_Admin", setting)) &&
        FAILED(library.model->GetOptionString("SpecifyJobOwnerName_User", setting)))
        setting.clear();
    // The library gets a copy to write to, so AcceptText still checks against the original size.
    WORD length = size;
    int status = 0;
    if (setting == "LoginName") {
        if (!out || !LoadJobOwnerDll(library) || !library.jobOwnerFromUserHostName) return false;
        return AcceptText(
            library.jobOwnerFromUserHostName(kOwnerKind, kOwnerFlag, nullptr, out, &length, &status), out,
            size);
    }
    if (setting == "EnterName") {
        std::u16string typed;
        if (FAILED(library.model->GetOptionW("JobOwnerName_User", typed))) return false;
        if (!out || !LoadJobOwnerDll(library) || !library.jobOwnerFromInput) return false;
        return AcceptText(
            library.jobOwnerFromInput(kOwnerKind, typed.c_str(), kOwnerFlag, nullptr, out, &length, &status),
            out, size);
    }
    if (out && size > 0) out[0] = '\0';
    return false;
}

bool GetHostAddressString(JobOwnerLibrary& library, char* out, WORD size)
{
    if (!LoadJobOwnerDll(library) || !library.hostAddress || !out) return false;
    WORD length = size;
    int status = 0;
    return AcceptText(library.hostAddress(out, &length, &status), out, size);
}

void UnloadJobOwnerDll(JobOwnerLibrary& library)
{
    if (library.module) FreeLibrary(library.module);
    IDeviceModelMgr* model = library.model;
    // Resetting the whole record drops the entry pointers, which lead into a module that may now
    // be unmapped; the model is put back for a later load.
    library = JobOwnerLibrary{};
    library.model = model;
}

} // namespace Zqpf
