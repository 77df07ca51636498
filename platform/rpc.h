#pragma once
// UUIDs of the RPC run time: creation and their text form.
//
// The text form is the usual 36 characters "xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx": Data1,
// Data2 and Data3 as numbers, then the eight bytes of Data4, in lower-case hexadecimal.

#include "platform/errors.h"
#include "platform/types.h"

using RPC_STATUS = LONG;
using RPC_WSTR = WCHAR*;

// A random (version 4, variant 1) UUID from the system's random source. RPC_S_OK, or
// RPC_S_UUID_NO_ADDRESS when no random bytes can be had (the UUID is then left unchanged).
RPC_STATUS UuidCreate(UUID* uuid);

// The text form in a new string that the caller frees with RpcStringFreeW. RPC_S_OK,
// ERROR_INVALID_PARAMETER for null arguments, RPC_S_OUT_OF_MEMORY.
RPC_STATUS UuidToStringW(const UUID* uuid, RPC_WSTR* text);

// Parses the text form (either case). A null text gives the nil UUID. RPC_S_INVALID_STRING_UUID
// for anything that is not exactly the 36-character form; the UUID is then left unchanged.
RPC_STATUS UuidFromStringW(RPC_WSTR text, UUID* uuid);

// Frees a string from UuidToStringW and sets `*text` to null.
RPC_STATUS RpcStringFreeW(RPC_WSTR* text);
