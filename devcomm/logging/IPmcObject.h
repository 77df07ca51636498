#pragma once
// The root of the logging objects' small component family.
//
// Every log session and log stream answers a query for one of its interfaces by a 36-character
// identifier text. `query_interface` compares the identifier exactly (case and length must
// match); a null identifier or out pointer gives -2 with *out untouched, an identifier the
// object does not answer gives -4 with *out null, a match sets *out and gives 0.
// `query_object` asks the object's root part and gives the same answers. The third operation is
// reserved and gives -5. `release` ends an object that its owner made on the heap and does
// nothing to the built-in ones ("All", "null_session", the null streams).

namespace NPmcLogId {

inline constexpr const char kObject[] = "da74598a-9178-43c9-86c6-cee9988f1b7f";
inline constexpr const char kSession[] = "5fe5b960-6b6f-11d5-82ea-00e02941dfe1";
inline constexpr const char kSessionControl[] = "d638c730-6b6f-11d5-82ea-00e02941dfe1";
inline constexpr const char kSessionGroup[] = "a1fc9560-6b6f-11d5-82ea-00e02941dfe1";
inline constexpr const char kBroadcastSession[] = "34430190-6b77-11d5-82ea-00e02941dfe1";
inline constexpr const char kStream[] = "13102460-7602-11d5-82f1-00e02941dfe1";
inline constexpr const char kFileStream[] = "2fb9f6c0-7602-11d5-82f1-00e02941dfe1";

static_assert(sizeof(kObject) == 37 && sizeof(kSession) == 37 && sizeof(kSessionControl) == 37 &&
              sizeof(kSessionGroup) == 37 && sizeof(kBroadcastSession) == 37 && sizeof(kStream) == 37 &&
              sizeof(kFileStream) == 37);

// True when `id` is exactly `known`.
bool matches(const char* id, const char* known);

} // namespace NPmcLogId

class IPmcObject
{
public:
    virtual int query_interface(const char* id, void** out) = 0;
    virtual int query_object(const char* id, void** out) = 0;
    virtual int reserved() = 0;
    virtual void release() = 0;

protected:
    ~IPmcObject() = default;
};
