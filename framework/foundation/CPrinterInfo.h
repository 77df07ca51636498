#pragma once
// Owner of one GetPrinterW answer: a printer's information at one level.

#include "platform/spooler.h"
#include "platform/types.h"

#include <memory>

namespace Zqpf {

// Holds the buffer that GetPrinterW filled (null when none), the printer handle (borrowed: it
// must stay open while Update is called) and the information level, 4 unless another is given
// (callers use 2, 4, 5, 8 and 9). The record's strings and DEVMODE point into the buffer, so
// they live until the next Update or the end of the object. Not copyable; one thread at a time.
class CPrinterInfo
{
public:
    explicit CPrinterInfo(HANDLE printer, WORD level = 4) : m_printer(printer), m_level(level) {}
    CPrinterInfo(const CPrinterInfo&) = delete;
    CPrinterInfo& operator=(const CPrinterInfo&) = delete;
    // Frees the buffer.
    ~CPrinterInfo() = default;

    // Frees the buffer held, asks GetPrinterW at the object's level for the size and, when it
    // is not 0, allocates and fetches. The buffer is kept only when the fetch succeeds. True
    // when a buffer is held afterwards; false (and no buffer, even if one was held before)
    // when the spooler cannot answer.
    bool Update();

    // The buffer, or null. Owned by this object.
    BYTE* GetBuffer() const { return m_buffer.get(); }
    WORD GetLevel() const { return m_level; }
    HANDLE GetPrinter() const { return m_printer; }

    // The buffer typed for its level; null without a buffer or when the object's level is
    // another one. Callers may change the fields (to hand the record back to SetPrinterW).
    PRINTER_INFO_1W* GetInfo1() const { return Typed<PRINTER_INFO_1W>(1); }
    PRINTER_INFO_2W* GetInfo2() const { return Typed<PRINTER_INFO_2W>(2); }
    PRINTER_INFO_4W* GetInfo4() const { return Typed<PRINTER_INFO_4W>(4); }
    PRINTER_INFO_5W* GetInfo5() const { return Typed<PRINTER_INFO_5W>(5); }
    PRINTER_INFO_8W* GetInfo8() const { return Typed<PRINTER_INFO_8W>(8); }
    PRINTER_INFO_9W* GetInfo9() const { return Typed<PRINTER_INFO_9W>(9); }

private:
    template <typename T> T* Typed(WORD level) const
    {
        return m_level == level ? reinterpret_cast<T*>(m_buffer.get()) : nullptr;
    }

    std::unique_ptr<BYTE[]> m_buffer;
    HANDLE m_printer;
    WORD m_level;
};

} // namespace Zqpf
