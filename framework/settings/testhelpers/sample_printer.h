#pragma once
// The sample printer installed in the test's machine root, opened with every right.

#include "models/sample_model.h"

#include "platform/errors.h"
#include "platform/spooler.h"

#include <gtest/gtest.h>

namespace plvtest {

class CSamplePrinter
{
public:
    // Installs the sample model (once per machine root) and opens its printer; `admin` false
    // opens it with the use right only.
    explicit CSamplePrinter(bool admin = true)
    {
        EXPECT_EQ(plvmodels::InstallSampleModel(), ERROR_SUCCESS);
        PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
        EXPECT_TRUE(OpenPrinterW(plvmodels::kSampleModelName, &m_h, admin ? &all : nullptr))
            << GetLastError();
    }
    ~CSamplePrinter()
    {
        if (m_h) ClosePrinter(m_h);
    }
    CSamplePrinter(const CSamplePrinter&) = delete;
    CSamplePrinter& operator=(const CSamplePrinter&) = delete;
    HANDLE get() const { return m_h; }

private:
    HANDLE m_h = nullptr;
};

} // namespace plvtest
