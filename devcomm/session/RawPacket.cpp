/*
 * Keeps one buffer together with the kind that says how it must be freed. attach and allocate
 * empty the packet through free before they store a new buffer, detach empties it without freeing,
 * and the destructor frees whatever is left.
 */
#include "devcomm/session/RawPacket.h"

#include "devcomm/pmc_status.h"

#include <cstdlib>
#include <new>

RawPacket* pmc_create_raw_packet(int* status)
{
    RawPacket* packet = new (std::nothrow) RawPacket;
    if (status) *status = packet ? NPmcStatus::kOk : NPmcStatus::kNoMemory;
    return packet;
}

RawPacket::~RawPacket()
{
    free();
}

void RawPacket::destroy()
{
    delete this;
}

void RawPacket::attach(unsigned char* data, size_t length, int ownership)
{
    // `data` must not be the buffer already held, since that one is freed here.
    free();
    m_base = data;
    m_length = data ? length : 0;
    m_ownership = ownership;
    m_read = data;
}

unsigned char* RawPacket::detach(size_t* length, int* ownership)
{
    unsigned char* data = m_base;
    if (length) *length = m_length;
    if (ownership) *ownership = m_ownership;
    m_base = nullptr;
    m_read = nullptr;
    m_length = 0;
    m_ownership = kLibraryHeap;
    return data;
}

void RawPacket::free()
{
    if (m_base) {
        if (m_ownership == kCHeap)
            std::free(m_base);
        else
            delete[] m_base;
    }
    m_base = nullptr;
    m_read = nullptr;
    m_length = 0;
    m_ownership = kLibraryHeap;
}

bool RawPacket::allocate(size_t n)
{
    free();
    // A request for 0 bytes still allocates one, so base and read position are not null while the
    // length stays 0.
    unsigned char* data = new (std::nothrow) unsigned char[n ? n : 1];
    if (!data) return false;
    attach(data, n, kLibraryHeap);
    return true;
}

bool RawPacket::set_read_position(size_t offset)
{
    // An offset equal to the length is accepted and leaves 0 bytes to read.
    if (!m_base || offset > m_length) return false;
    m_read = m_base + offset;
    return true;
}

size_t RawPacket::remaining_size() const
{
    if (!m_read) return 0;
    return m_length - static_cast<size_t>(m_read - m_base);
}
