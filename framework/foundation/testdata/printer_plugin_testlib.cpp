// A stand-in for the optional printer plug-in (".fpl"). Built with the entry "OupmFunction"
// and, as the bare variant, without it.

#include "platform/module.h"
#include "platform/types.h"

#ifdef PLV_PLUGIN_WITH_ENTRY
PLV_EXPORT INT_PTR OupmFunction()
{
    return 42;
}
#endif

PLV_EXPORT int PlvTestPluginVariant()
{
#ifdef PLV_PLUGIN_WITH_ENTRY
    return 1;
#else
    return 0;
#endif
}
