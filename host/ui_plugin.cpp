/*
 * Loads the UI plug-in's module, checks its exports and obtains the class factory from which the
 * header's Create makes objects. Load must have succeeded before Create is called, since Create
 * uses the factory without testing it. The destructor undoes this in reverse: first the factory,
 * then the module.
 */
#include "host/ui_plugin.h"

#include "host/error_text.h"

#include "platform/paths.h"
#include "platform/printoem.h"
#include "platform/settings.h"

namespace plvhost {

namespace {

// The UI plug-in's classes (as the driver's INF names them to the core).
constexpr CLSID kUiPlugInClass = {
    0xABCE80D7, 0x9F46, 0x11D1, {0x88, 0x2A, 0x00, 0xC0, 0x4F, 0xB9, 0x61, 0xEC}};
// The entry points the core calls by name, and nothing else of the module.
constexpr const char* kEntryPoints[] = {"DllCanUnloadNow", "DllGetClassObject", "DllMain"};

using PLV_DLLCANUNLOADNOW = HRESULT (*)();

} // namespace

CUiPlugIn::~CUiPlugIn()
{
    // The factory's code lies in the module, so its reference must go while the module is still
    // mapped.
    m_factory.Reset();
    if (!m_module) return;
    auto canUnload = reinterpret_cast<PLV_DLLCANUNLOADNOW>(
        reinterpret_cast<void (*)()>(GetProcAddress(m_module, "DllCanUnloadNow")));
    // Without the export, or on any answer but S_OK, the module stays loaded, because objects may
    // still be running its code.
    if (canUnload && canUnload() == S_OK) FreeLibrary(m_module);
}

void CUiPlugIn::ReportNoObject(const char* what, HRESULT hr)
{
    ReportFailure(std::string("the UI plug-in's factory makes no ") + what + ": " + HexText(DWORD(hr)));
}

bool CUiPlugIn::Load(FILE* report)
{
    const std::string path = PlvGetSettingOr("UiModule", PLV_UI_MODULE);
    m_module = LoadLibraryW(PlvWindowsPath(path).c_str());
    if (!m_module) {
        ReportFailure("the UI plug-in " + path + " cannot be loaded: " + ErrorText(GetLastError(), path));
        return false;
    }
    std::string names;
    for (const char* name : kEntryPoints) {
        // Checking each name up front lets the message say which one is absent; m_module stays
        // set, so the destructor deals with the module.
        if (!GetProcAddress(m_module, name)) {
            ReportFailure("the UI plug-in " + path + " does not export " + name);
            return false;
        }
        names += names.empty() ? name : std::string(", ") + name;
    }
    if (report) std::fprintf(report, "UI plug-in %s: exports %s\n", path.c_str(), names.c_str());
    auto getClassObject = reinterpret_cast<PLV_DLLGETCLASSOBJECT>(
        reinterpret_cast<void (*)()>(GetProcAddress(m_module, "DllGetClassObject")));
    const HRESULT hr = getClassObject(kUiPlugInClass, IID_IClassFactory, m_factory.ReceiveVoid());
    // A success code with a null factory also counts as failure, which spares Create a null
    // pointer.
    if (FAILED(hr) || !m_factory) {
        ReportFailure("the UI plug-in gives no class factory: " + HexText(DWORD(hr)));
        return false;
    }
    return true;
}

} // namespace plvhost
