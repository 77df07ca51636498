/*
 * Turns a runtime type's mangled name into its bare class name, or falls back to the mangled text
 * when demangling fails.
 */
#include "host/type_names.h"

#include <cxxabi.h>

#include <cstdlib>

namespace plvhost {

std::string ClassNameOf(const std::type_info& type)
{
    const char* mangled = type.name();
    int status = 0;
    char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : mangled;
    // The demangler's buffer comes from malloc and was copied into `name` above; freeing null is
    // harmless.
    std::free(demangled);
    const size_t colons = name.rfind("::");
    return colons == std::string::npos ? name : name.substr(colons + 2);
}

} // namespace plvhost
