/*
 * Works out whether a driver is customised, from its description where one can be reached and
 * otherwise from the printer's data, and remembers the answer for later questions and for storing.
 */
#include "framework/model/manager/CDriverCustomizeInfo.h"

#include "framework/foundation/printer_data.h"
#include "framework/model/manager/IDeviceModelMgr.h"
#include "framework/model/manager/ILiteCustomizeAccess.h"

#include "platform/errors.h"

#include <string>

namespace Zqpf {

namespace {

constexpr char16_t kStoredStateName[] = u"CustomizedDriver";

} // namespace

bool CDriverCustomizeInfo::Load()
{
    m_state = kNotCustomized;
    if (m_model || m_lite) {
        const auto read = [&](const char* keyword, std::string& value) {
            value.clear();
            return (m_model ? m_model->GetGlobalAttributeString(keyword, value)
                            : m_lite->GetTopLevelValue(keyword, value)) == S_OK;
        };
        std::string value;
        // The identifier is asked first and wins: with both keywords present the state is 1, not
        // 2.
        if (read("*PDCTID:", value) && !value.empty()) {
            m_state = kCustomizedById;
        } else if (read("*CustomizedDriver:", value) && value == "True") {
            m_state = kCustomizedByFlag;
        }
    } else {
        DWORD stored = 0;
        if (!GetPrinterDataDword(m_printer, u"", kStoredStateName, stored)) return false;
        // Any stored number other than 0 counts as customised.
        m_state = static_cast<INT>(stored);
    }
    m_loaded = true;
    return true;
}

bool CDriverCustomizeInfo::IsCustomized(bool* loaded)
{
    // A failed first load leaves m_loaded false, so the next question tries again.
    if (!m_loaded) Load();
    if (loaded) *loaded = m_loaded;
    return m_state != kNotCustomized;
}

bool CDriverCustomizeInfo::Store()
{
    // Without a state nothing is written.
    if (!m_loaded && !Load()) return false;
    return SetPrinterDataDword(m_printer, u"", kStoredStateName, static_cast<DWORD>(m_state));
}

} // namespace Zqpf
