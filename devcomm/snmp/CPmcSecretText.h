#pragma once
// A text that holds a secret: a community string or an SNMPv3 pass phrase.

#include <cstddef>

// Holds a copy of a secret text for as long as its owner lives, remembered in NPmcLogSecrets so
// that no log line can carry it, and overwritten with zeros before its storage is freed (when
// it is replaced, cleared or destroyed). It may be absent (no text at all) or empty. Not
// copyable: a copy is made on purpose with `assign`. No lock.
class CPmcSecretText
{
public:
    CPmcSecretText() = default;
    CPmcSecretText(const CPmcSecretText&) = delete;
    CPmcSecretText& operator=(const CPmcSecretText&) = delete;
    ~CPmcSecretText() { clear(); }

    // Replaces the text by a copy of `text`; a null text makes it absent. 0, or -3 when memory
    // runs out (the text is then absent).
    int assign(const char* text);
    // Wipes and frees the text; it is absent afterwards.
    void clear();

    bool present() const { return m_data != nullptr; }
    // The text, or null when absent.
    const char* get() const { return m_data; }
    // The text, or "" when absent.
    const char* c_str() const { return m_data ? m_data : ""; }
    size_t length() const { return m_length; }
    // Same presence and the same characters.
    bool equals(const CPmcSecretText& other) const;

private:
    char* m_data = nullptr;
    size_t m_length = 0;
};
