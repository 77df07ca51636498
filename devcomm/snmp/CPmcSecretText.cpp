/*
 * Ties the life of each stored secret to its entry in NPmcLogSecrets: a copy becomes the member
 * only once it is remembered there, and it is forgotten and wiped before it is freed.
 */
#include "devcomm/snmp/CPmcSecretText.h"

#include "devcomm/logging/pmc_log_secrets.h"
#include "devcomm/pmc_status.h"

#include <cstring>
#include <new>

int CPmcSecretText::assign(const char* text)
{
    // Without this test clear() would free the text before it could be copied.
    if (text == m_data) return NPmcStatus::kOk;
    clear();
    if (!text) return NPmcStatus::kOk;
    const size_t length = std::strlen(text);
    char* copy = new (std::nothrow) char[length + 1];
    if (!copy) return NPmcStatus::kNoMemory;
    std::memcpy(copy, text, length + 1);
    if (NPmcLogSecrets::remember(copy, length) != NPmcStatus::kOk) {
        // A secret the logs could not be told of is not kept.
        NPmcLogSecrets::wipe(copy, length);
        delete[] copy;
        return NPmcStatus::kNoMemory;
    }
    m_data = copy;
    m_length = length;
    return NPmcStatus::kOk;
}

void CPmcSecretText::clear()
{
    if (!m_data) return;
    // Forgets first, while the storage still holds the characters that were remembered.
    NPmcLogSecrets::forget(m_data, m_length);
    NPmcLogSecrets::wipe(m_data, m_length);
    delete[] m_data;
    m_data = nullptr;
    m_length = 0;
}

bool CPmcSecretText::equals(const CPmcSecretText& other) const
{
    // Absent equals only absent; an empty text is present and so differs from it.
    if (!m_data || !other.m_data) return !m_data && !other.m_data;
    return m_length == other.m_length && std::memcmp(m_data, other.m_data, m_length) == 0;
}
