/*
 * Compares interface identifiers with strcmp, so neither pointer may be null.
 */
#include "devcomm/logging/IPmcObject.h"

#include <cstring>

bool NPmcLogId::matches(const char* id, const char* known)
{
    return std::strcmp(id, known) == 0;
}
