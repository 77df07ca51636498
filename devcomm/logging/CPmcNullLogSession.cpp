/*
 * Answers interface queries for the do-nothing session, giving its session or group side and
 * refusing other identifiers.
 */
#include "devcomm/logging/CPmcNullLogSession.h"

#include "devcomm/pmc_status.h"

int CPmcNullLogSession::query_interface(const char* id, void** out)
{
    if (!id || !out) return NPmcStatus::kBadArgument;
    if (NPmcLogId::matches(id, NPmcLogId::kObject) || NPmcLogId::matches(id, NPmcLogId::kSession)) {
        *out = static_cast<IPmcLogSession*>(this);
        return NPmcStatus::kOk;
    }
    // Session and group are separate bases, so each needs its own cast before the address becomes
    // a void pointer.
    if (NPmcLogId::matches(id, NPmcLogId::kSessionGroup)) {
        *out = static_cast<IPmcLogSessionGroup*>(this);
        return NPmcStatus::kOk;
    }
    *out = nullptr;
    return NPmcStatus::kNoInterface;
}

int CPmcNullLogSession::query_object(const char* id, void** out)
{
    return query_interface(id, out);
}
int CPmcNullLogSession::reserved()
{
    return NPmcStatus::kNotSupported;
}
