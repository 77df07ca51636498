#pragma once
// The seam between the module loader (module.cpp) and the resource functions (resources.cpp);
// used only inside platform/.

#include "platform/resource_image.h"
#include "platform/types.h"

#include <vector>

// The resources of one module: its resource image and the parsed directory over it. Both are
// fixed once made and live until the module is freed.
struct CModuleResources
{
    std::vector<BYTE> image;
    CResourceDirectory directory;
};

// The resources of a module (null: the program). Null with the last error set when the handle
// names no module (ERROR_INVALID_HANDLE) or the module has no resources or damaged ones
// (ERROR_RESOURCE_DATA_NOT_FOUND).
const CModuleResources* PlvGetModuleResources(HMODULE module);

// The resources that hold the directory entry at `entry` (an HRSRC), or null when it is none
// of any module's.
const CModuleResources* PlvFindResourcesOfEntry(const void* entry);
