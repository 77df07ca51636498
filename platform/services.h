#pragma once
// The service control manager of the machine: services, their start type, their dependants and
// their run state.
//
// A service is the key HKEY_LOCAL_MACHINE "SYSTEM\CurrentControlSet\Services\<name>" with the
// values "Start" (REG_DWORD: 2 automatic, 3 on demand, 4 disabled) and "DependOnService"
// (REG_MULTI_SZ, the services it needs). The print spooler "Spooler" is always there (its key is
// made at its first change); its run state is the platform setting "SpoolerRunning" that the
// spooler itself follows (platform/spooler.h), so stopping it here makes the spooler's calls fail
// with RPC_S_SERVER_UNAVAILABLE as they do while the service is down. The run state of any other
// service is its value "PlvState" (a SERVICE_ state, default SERVICE_STOPPED), and two values
// play a service that is slow to stop: "PlvStopHangs" (REG_DWORD 1: a stop leaves it in
// SERVICE_STOP_PENDING for ever) and "PlvWaitHint" (REG_DWORD, the wait hint it reports, default
// 0). Starting and stopping take effect at once otherwise.
//
// Who may control services is the platform setting "UserIsAdmin" (default 1): without it the
// manager opens for SC_MANAGER_CONNECT | SC_MANAGER_ENUMERATE_SERVICE only and services for
// SERVICE_QUERY_STATUS | SERVICE_QUERY_CONFIG | SERVICE_ENUMERATE_DEPENDENTS only
// (ERROR_ACCESS_DENIED for more).

#include "platform/types.h"

struct SC_HANDLE__;
using SC_HANDLE = SC_HANDLE__*;

inline constexpr DWORD SC_MANAGER_CONNECT = 0x0001;
inline constexpr DWORD SC_MANAGER_ENUMERATE_SERVICE = 0x0004;
inline constexpr DWORD SC_MANAGER_ALL_ACCESS = 0xF003F;
inline constexpr DWORD SERVICE_QUERY_CONFIG = 0x0001;
inline constexpr DWORD SERVICE_CHANGE_CONFIG = 0x0002;
inline constexpr DWORD SERVICE_QUERY_STATUS = 0x0004;
inline constexpr DWORD SERVICE_ENUMERATE_DEPENDENTS = 0x0008;
inline constexpr DWORD SERVICE_START = 0x0010;
inline constexpr DWORD SERVICE_STOP = 0x0020;
inline constexpr DWORD SERVICE_ALL_ACCESS = 0xF01FF;

inline constexpr DWORD SERVICE_NO_CHANGE = 0xFFFFFFFF;
inline constexpr DWORD SERVICE_AUTO_START = 2;
inline constexpr DWORD SERVICE_DEMAND_START = 3;
inline constexpr DWORD SERVICE_DISABLED = 4;
inline constexpr DWORD SERVICE_WIN32_OWN_PROCESS = 0x10;

inline constexpr DWORD SERVICE_STOPPED = 1;
inline constexpr DWORD SERVICE_START_PENDING = 2;
inline constexpr DWORD SERVICE_STOP_PENDING = 3;
inline constexpr DWORD SERVICE_RUNNING = 4;

inline constexpr DWORD SERVICE_CONTROL_STOP = 1;
inline constexpr DWORD SERVICE_CONTROL_INTERROGATE = 4;
inline constexpr DWORD SERVICE_ACTIVE = 1;
inline constexpr DWORD SERVICE_INACTIVE = 2;
inline constexpr DWORD SERVICE_STATE_ALL = 3;

inline constexpr DWORD ERROR_DEPENDENT_SERVICES_RUNNING = 1051;
inline constexpr DWORD ERROR_INVALID_SERVICE_CONTROL = 1052;
inline constexpr DWORD ERROR_SERVICE_ALREADY_RUNNING = 1056;
inline constexpr DWORD ERROR_SERVICE_DISABLED = 1058;
inline constexpr DWORD ERROR_SERVICE_CANNOT_ACCEPT_CTRL = 1061;
inline constexpr DWORD ERROR_SERVICE_NOT_ACTIVE = 1062;

enum SC_STATUS_TYPE
{
    SC_STATUS_PROCESS_INFO = 0,
};

struct SERVICE_STATUS
{
    DWORD dwServiceType;
    DWORD dwCurrentState;
    DWORD dwControlsAccepted;
    DWORD dwWin32ExitCode;
    DWORD dwServiceSpecificExitCode;
    DWORD dwCheckPoint;
    DWORD dwWaitHint;
};
using LPSERVICE_STATUS = SERVICE_STATUS*;

struct SERVICE_STATUS_PROCESS
{
    DWORD dwServiceType;
    DWORD dwCurrentState;
    DWORD dwControlsAccepted;
    DWORD dwWin32ExitCode;
    DWORD dwServiceSpecificExitCode;
    DWORD dwCheckPoint;
    DWORD dwWaitHint;
    DWORD dwProcessId;
    DWORD dwServiceFlags;
};
static_assert(sizeof(SERVICE_STATUS_PROCESS) == 36);

struct ENUM_SERVICE_STATUSW
{
    LPWSTR lpServiceName;
    LPWSTR lpDisplayName;
    SERVICE_STATUS ServiceStatus;
};
using LPENUM_SERVICE_STATUSW = ENUM_SERVICE_STATUSW*;

// The local manager (`machineName` null or empty, `databaseName` null); closed with
// CloseServiceHandle.
SC_HANDLE OpenSCManagerW(LPCWSTR machineName, LPCWSTR databaseName, DWORD desiredAccess);
// A service by name (any case); ERROR_SERVICE_DOES_NOT_EXIST when there is none.
SC_HANDLE OpenServiceW(SC_HANDLE manager, LPCWSTR serviceName, DWORD desiredAccess);
BOOL CloseServiceHandle(SC_HANDLE handle);

// Changes the start type (SERVICE_NO_CHANGE keeps it); the other fields must be
// SERVICE_NO_CHANGE or null, as nothing else of a service is kept here. Needs
// SERVICE_CHANGE_CONFIG.
BOOL ChangeServiceConfigW(SC_HANDLE service, DWORD serviceType, DWORD startType, DWORD errorControl,
                          LPCWSTR binaryPathName, LPCWSTR loadOrderGroup, LPDWORD tagId, LPCWSTR dependencies,
                          LPCWSTR serviceStartName, LPCWSTR password, LPCWSTR displayName);
// The start type of the service (for the callers that check what ChangeServiceConfigW kept).
DWORD PlvServiceStartType(LPCWSTR serviceName);

// Starts a stopped service (SERVICE_START): ERROR_SERVICE_ALREADY_RUNNING when it runs or is
// pending, ERROR_SERVICE_DISABLED when its start type is disabled.
BOOL StartServiceW(SC_HANDLE service, DWORD numArgs, LPCWSTR* args);
// SERVICE_CONTROL_STOP (SERVICE_STOP): ERROR_SERVICE_NOT_ACTIVE when it is stopped,
// ERROR_DEPENDENT_SERVICES_RUNNING while a running service depends on it,
// ERROR_SERVICE_CANNOT_ACCEPT_CTRL while it is stop-pending. SERVICE_CONTROL_INTERROGATE
// (SERVICE_QUERY_STATUS) only reports. *status gets the state after the control.
BOOL ControlService(SC_HANDLE service, DWORD control, LPSERVICE_STATUS status);
BOOL QueryServiceStatus(SC_HANDLE service, LPSERVICE_STATUS status);
// Level SC_STATUS_PROCESS_INFO: a SERVICE_STATUS_PROCESS (ERROR_INSUFFICIENT_BUFFER with
// *bytesNeeded for a smaller buffer).
BOOL QueryServiceStatusEx(SC_HANDLE service, SC_STATUS_TYPE level, LPBYTE buffer, DWORD bufferSize,
                          LPDWORD bytesNeeded);
// The services that depend on this one, in the given states, with the two-call size protocol:
// a buffer too small fails with ERROR_MORE_DATA and *bytesNeeded; with no such service the call
// succeeds with *servicesReturned 0. Needs SERVICE_ENUMERATE_DEPENDENTS.
BOOL EnumDependentServicesW(SC_HANDLE service, DWORD serviceState, LPENUM_SERVICE_STATUSW services,
                            DWORD bufferSize, LPDWORD bytesNeeded, LPDWORD servicesReturned);
