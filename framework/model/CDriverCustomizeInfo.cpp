/*
 * Works out whether the driver is customised and caches the answer as a state number. The source
 * depends on what the object was given: the settings model first, else the lite access, else the
 * number kept in the printer data. Store writes that number under the name the third path reads,
 * so a state found through a model can be read later without one.
 */
#include "framework/model/CDriverCustomizeInfo.h"

#include "framework/foundation/printer_data.h"
#include "framework/model/CDMLiteAccess.h"
#include "framework/model/IDeviceModelMgr.h"

#include "platform/errors.h"

#include <string>

namespace Zqpf {

namespace {

constexpr char16_t kStoredStateName[] = u"CustomizedDriver";

} // namespace

bool CDriverCustomizeInfo::Load()
{
    m_state = kNotCustomized;
    if (m_model) {
        std::string value;
        // An id outranks the flag. Only S_OK counts, so another success code such as S_FALSE is
        // treated as no value.
        if (m_model->GetGlobalAttributeString("*PDCTID:", value) == S_OK && !value.empty()) {
            m_state = kCustomizedById;
        } else if (m_model->GetGlobalAttributeString("*CustomizedDriver:", value) == S_OK &&
                   value == "True") {
            m_state = kCustomizedByFlag;
        }
    } else if (m_lite) {
        std::string value;
        if (m_lite->GetTopLevelValue("*PDCTID:", value) == S_OK && !value.empty()) {
            m_state = kCustomizedById;
        } else if (m_lite->GetTopLevelValue("*CustomizedDriver:", value) == S_OK && value == "True") {
            m_state = kCustomizedByFlag;
        }
    } else {
        DWORD stored = 0;
        // Returning before m_loaded is set makes the next IsCustomized or Store try the read
        // again.
        if (!GetPrinterDataDword(m_printer, u"", kStoredStateName, stored)) return false;
        m_state = static_cast<INT>(stored);
    }
    m_loaded = true;
    return true;
}

bool CDriverCustomizeInfo::IsCustomized(bool* loaded)
{
    if (!m_loaded) Load();
    if (loaded) *loaded = m_loaded;
    // After a failed first load this is false as well; `loaded` is what separates "not customised"
    // from "not known".
    return m_state != kNotCustomized;
}

bool CDriverCustomizeInfo::Store()
{
    if (!m_loaded && !Load()) return false;
    return SetPrinterDataDword(m_printer, u"", kStoredStateName, static_cast<DWORD>(m_state));
}

} // namespace Zqpf
