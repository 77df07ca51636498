#pragma once
// Which feature class the device model manager makes for a feature keyword.
//
// Plug-in features are made by exact keyword from one table (the first matching row wins);
// the row also gives the NeedOptionUpdate flag. Every keyword that no row names is a plain
// CFeature_PlugIn. A class of the table that this build does not have yet (its row's `built`
// is false) is made as a CFeature_PlugIn with the row's flag (classes with their own
// constructor: false), so the feature behaves as a plain plug-in feature until its class
// exists. The system features ("OSType", "CPUType", "PluginType") are CFeature_System objects
// over the plug-in model (CFeature_System.h).

#include "framework/description/CDxdEntryHandle.h"

#include "platform/types.h"

#include <memory>
#include <string_view>

namespace Zqpf {

class CDeviceModelContainer;
class CFeature;
class IDeviceModelMgr;

// The row of the table for a plug-in feature keyword.
struct CPlugInFeatureClass
{
    const char* className; // the class the keyword is made as, "CFeature_PlugIn" by default
    bool needOptionUpdate; // the flag handed to it
    bool ownConstructor;   // the class sets its flag itself
    bool built;            // this build has the class (otherwise: CFeature_PlugIn)
};

// The row for `keyword` under the Unidrv core (`isUnidrv`) or the PostScript core.
CPlugInFeatureClass FindPlugInFeatureClass(std::string_view keyword, bool isUnidrv);

// A new plug-in feature object for `keyword` (a description text) over its entry; null when
// memory runs out.
std::unique_ptr<CFeature> CreatePlugInFeature(IDeviceModelMgr* owner, CDeviceModelContainer* container,
                                              const char* keyword, const CDxdEntryHandle& entry);

// A new object of the special feature class `name` (CFeature_Special.h) over its entry; null for
// a name that is not one of those classes. Throws std::bad_alloc when memory runs out.
std::unique_ptr<CFeature> CreateSpecialFeature(std::string_view name, IDeviceModelMgr* owner,
                                               CDeviceModelContainer* container, const char* keyword,
                                               const CDxdEntryHandle& entry, bool needOptionUpdate);

// The system features, in the order they are made.
inline constexpr const char* kSystemFeatures[] = {"OSType", "CPUType", "PluginType"};

// A new system feature object for one of kSystemFeatures; null when memory runs out.
std::unique_ptr<CFeature> CreateSystemFeature(IDeviceModelMgr* owner, CDeviceModelContainer* container,
                                              const char* keyword);

} // namespace Zqpf
