#pragma once
// The owned byte buffer that carries one encoded SNMP message between the codec, the request
// sessions and the datagram socket.

#include <cstddef>

// One message's bytes with a read position. The buffer is owned by the packet and freed by the
// way it was allocated: kind 1 by the library's allocator (new[]), kind 2 by the C heap
// (malloc, as the receive path hands it over). The encoder leaves the read position on the
// first byte of the finished message; a received message is read from it to the end.
//
// Made by pmc_create_raw_packet, ended by `destroy`. No lock: a packet is used by one thread.
class RawPacket
{
public:
    static constexpr int kLibraryHeap = 1;
    static constexpr int kCHeap = 2;

    void destroy();
    // Frees the buffer already held (by its own kind), then takes over `data` of `length`
    // bytes allocated by `ownership`; the read position goes to the first byte.
    void attach(unsigned char* data, size_t length, int ownership);
    // Hands the buffer out (its length and kind into the pointers that are not null) and leaves
    // the packet empty; the caller frees the buffer by its kind.
    unsigned char* detach(size_t* length, int* ownership = nullptr);
    // Frees the buffer by its kind and clears every field.
    void free();
    unsigned char* base() { return m_base; }
    const unsigned char* base() const { return m_base; }
    size_t length() const { return m_length; }
    // Replaces the buffer by a new one of `n` bytes (kind 1), read position on its first byte;
    // false when memory is short (the packet is then empty).
    bool allocate(size_t n);
    // Null while the packet holds no buffer.
    const unsigned char* read_position() const { return m_read; }
    // The read position becomes base + offset; false (nothing changes) past the end.
    bool set_read_position(size_t offset);
    // The bytes from the read position to the end.
    size_t remaining_size() const;

private:
    friend RawPacket* pmc_create_raw_packet(int* status);
    RawPacket() = default;
    ~RawPacket();
    RawPacket(const RawPacket&) = delete;
    RawPacket& operator=(const RawPacket&) = delete;

    int m_ownership = kLibraryHeap;
    unsigned char* m_base = nullptr;
    size_t m_length = 0;
    unsigned char* m_read = nullptr;
};

// A new empty packet (kind 1, no buffer); 0 into *status. Null and -3 when memory is short.
// `status` may be null.
RawPacket* pmc_create_raw_packet(int* status);
