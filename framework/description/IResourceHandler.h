#pragma once
// IResourceHandler: where the framework gets its texts, dialog templates and pictures.
//
// The plug-in holds none of its own: they live in resource libraries beside the device
// description, which the description names (see resource_dlls.h). A handler finds the library
// of a resource among a library list, a text of the form "a.dll, b.dll" (names separated by ",",
// each trimmed of blanks), and loads strings from it. CResourceHandler is the implementation.
//
// The virtual operations keep their declaration order.

#include "platform/types.h"

#include <string>

namespace Zqpf {

class CDeviceDescription_PlugIn;

class IResourceHandler
{
public:
    virtual ~IResourceHandler() = default;

    // The first library of `libraryList`, in list order, that loads and, when `id` is not 0,
    // holds a resource of that integer id and `type`; null when none does. The module belongs
    // to the process-wide library cache: the caller must not free it, and it stays loaded for
    // the life of the process.
    virtual HMODULE FindResourceModule(const std::u16string& libraryList, WORD id, LPCWSTR type) = 0;
    // Sets the folder that library names are taken from (the description folder).
    virtual void SetResourceFolder(const std::u16string& folder) = 0;
    // String `id` of the description's default string libraries into `out`; false, `out`
    // untouched, when the description names no default string library or none holds the
    // string.
    virtual bool GetString(const CDeviceDescription_PlugIn* description, UINT id, std::u16string& out) = 0;
    // String `id` of the first library of `libraryList` that holds it (a non-empty string) into
    // `out`; false, `out` untouched, when none does.
    virtual bool LoadString(const std::u16string& libraryList, UINT id, std::u16string& out) = 0;
};

} // namespace Zqpf
