#pragma once
// Printers for the renderer's tests, installed on the test's fresh machine root.

#include "platform/types.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace plvrendertest {

// Opens a printer; closes it at the end of the scope.
class CPrinter
{
public:
    explicit CPrinter(const std::u16string& name);
    ~CPrinter();
    CPrinter(const CPrinter&) = delete;
    CPrinter& operator=(const CPrinter&) = delete;
    HANDLE Get() const { return m_printer; }

private:
    HANDLE m_printer = nullptr;
};

// Installs the sample printer from the build's staged model (its description, configuration
// file, resource library and device data).
void InstallSamplePrinter();

// Installs the printer `name` on its own driver of the same name whose files are `files`
// (empty files made here, in the order given; the first is the driver file) on the port "FILE:".
void InstallPrinterWithFiles(const std::u16string& name, const std::vector<std::u16string>& files);

// The installed path of the sample driver's dependent file with `extension` (".cfg").
std::u16string SampleDriverFile(const std::u16string& extension);

// The bytes of the spool files of the printer's queued jobs (at most 100) other than `except`, in
// queue order.
std::vector<std::string> QueuedSpoolFiles(HANDLE printer, DWORD except);

} // namespace plvrendertest
