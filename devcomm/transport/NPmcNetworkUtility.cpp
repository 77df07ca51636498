/*
 * Holds one network utility service for the process and passes free function calls on to it. Each
 * call goes through `instance`, which returns the existing service without locking or makes one
 * under the lock. The service is deleted with its static holder or by the reset hook, and after a
 * reset the next call makes a new one.
 */
#include "devcomm/transport/NPmcNetworkUtility.h"

#include "devcomm/logging/CPmcCriticalSection.h"
#include "devcomm/pmc_status.h"
#include "devcomm/transport/CPmcNetworkUtilityV1.h"
#include "devcomm/transport/CPmcNetworkUtilityV2.h"
#include "devcomm/transport/pmc_socket_api.h"

#include "platform/reset.h"

#include <atomic>
#include <memory>
#include <new>

namespace {

// The process's service: made once, kept until the library is unloaded.
struct CPmcUtilitySingleton
{
    // Serializes making the service and the reset's deletion; readers of an existing service do
    // not take it.
    CPmcCriticalSection lock;
    std::atomic<IPmcNetworkUtility*> service{nullptr};
    ~CPmcUtilitySingleton() { delete service.exchange(nullptr); }
};

// A function-local static is built at first use, so a call from another file's static initializer
// finds it ready.
CPmcUtilitySingleton& Singleton()
{
    static CPmcUtilitySingleton singleton;
    return singleton;
}

// The variable exists for its initializer, which registers the hook while the library's statics
// are set up.
const bool g_resetHook = [] {
    PlvAddResetHook([] {
        CPmcUtilitySingleton& s = Singleton();
        CPmcLockGuard guard(s.lock);
        // Pointers obtained from `instance` earlier dangle after this, as no one counts the users.
        delete s.service.exchange(nullptr);
    });
    return true;
}();

} // namespace

namespace NPmcNetworkUtility {

IPmcNetworkUtility* instance(int* status)
{
    int local = 0;
    // Binds to a local when the caller passes no status, so the code below can write without
    // checking.
    int& result = status ? *status : local;
    CPmcUtilitySingleton& s = Singleton();
    result = NPmcStatus::kOk;
    // Acquire pairs with the release store below: a thread that sees the pointer also sees the
    // finished object.
    if (IPmcNetworkUtility* existing = s.service.load(std::memory_order_acquire)) return existing;
    CPmcLockGuard guard(s.lock);
    // Another thread may have made the service while this one waited for the lock. Without this
    // second look, a second service would replace and leak the first.
    if (IPmcNetworkUtility* existing = s.service.load(std::memory_order_acquire)) return existing;
    IPmcNetworkUtility* made = nullptr;
    if (NPmcSocketAPI::is_extended())
        made = new (std::nothrow) CPmcNetworkUtilityV2;
    else
        made = new (std::nothrow) CPmcNetworkUtilityV1;
    // Nothing is stored on failure, so a later call tries again.
    if (!made) {
        result = NPmcStatus::kNoMemory;
        return nullptr;
    }
    s.service.store(made, std::memory_order_release);
    return made;
}

// Each free function makes sure the service exists and calls its operation.
#define PMC_FORWARD(call)                                                                                    \
    int status = NPmcStatus::kOk;                                                                            \
    IPmcNetworkUtility* service = instance(&status);                                                         \
    return service ? service->call : status

int to_numeric_text(const char* text, CPmcByteString** out)
{
    PMC_FORWARD(to_numeric_text(text, out));
}
int protocol_of(const char* text, EProtocol* out)
{
    PMC_FORWARD(protocol_of(text, out));
}
int resolve(const char* name, IPmcNetworkAddressList** out)
{
    PMC_FORWARD(resolve(name, out));
}
int reverse_lookup(const char* text, CPmcByteString** out)
{
    PMC_FORWARD(reverse_lookup(text, out));
}
int get_local_address(EProtocol protocol, IPmcNetworkAddress** out)
{
    PMC_FORWARD(get_local_address(protocol, out));
}
int get_service_port(const char* service, EProtocol protocol, USHORT* out)
{
    // Written out because the parameter `service` would clash with the macro's local of that name.
    int status = NPmcStatus::kOk;
    IPmcNetworkUtility* utility = instance(&status);
    return utility ? utility->get_service_port(service, protocol, out) : status;
}
int get_source_address(const IPmcNetworkAddress* destination, IPmcNetworkAddress** out)
{
    PMC_FORWARD(get_source_address(destination, out));
}
int is_transport_available(EProtocol protocol, bool* out)
{
    PMC_FORWARD(is_transport_available(protocol, out));
}
int count_interfaces(EProtocol protocol, int* out)
{
    PMC_FORWARD(count_interfaces(protocol, out));
}
int get_mac_address(EProtocol protocol, const char* text, CPmcByteString** out)
{
    PMC_FORWARD(get_mac_address(protocol, text, out));
}
int is_local_mac_address(const char* text, bool* out)
{
    PMC_FORWARD(is_local_mac_address(text, out));
}
int is_numeric_text(const char* text, bool* out)
{
    PMC_FORWARD(is_numeric_text(text, out));
}
int equal_texts(const char* a, const char* b, bool* out)
{
    PMC_FORWARD(equal_texts(a, b, out));
}

#undef PMC_FORWARD

} // namespace NPmcNetworkUtility
