#pragma once
// A table model (table_model.h) whose device description holds constraint macros, with the
// constraint engine installed, so that the items that evaluate macros get their answers from
// the real engine over the table's settings.

#include "framework/constraints/constraint_engine.h"
#include "framework/description/testhelpers/test_models.h"
#include "framework/jobheader/testhelpers/table_model.h"

#include <memory>
#include <string_view>

namespace plvtest {

class CMacroModel : public CTableModel
{
public:
    // Installs the engine (tests start with the process state reset) and compiles `text`.
    explicit CMacroModel(std::string_view text)
        : m_description(DescriptionFromText(text, u"C:\\m\\macros.dxd"))
    {
        Zqpf::InstallConstraintEngine();
    }
    Zqpf::CDeviceDescription_PlugIn* GetPlugInDescription() override { return m_description.get(); }

private:
    std::unique_ptr<Zqpf::CDeviceDescription_PlugIn_bin> m_description;
};

} // namespace plvtest
