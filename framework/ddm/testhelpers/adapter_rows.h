#pragma once
// Test support: tables of adapter cases over a settings-interface manager. Each row sets the
// options it starts from, reads or writes one identifier through the manager, and checks the
// adapter that serves it, the answer, the value read and the options afterwards.
//
// The model is a CSampleDdm or a CFixtureDdm (ddm_models.h): Manager(), Devmode(), Size(),
// Set(feature, option) and Option(feature).

#include "framework/ddm/CDeviceModelMgrDdm.h"

#include <gtest/gtest.h>

#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

namespace plvtest {

using COptions = std::vector<std::pair<std::string, std::string>>;

enum class EAct
{
    Read,
    Write
};

// The value a read starts from: a row whose read leaves the value alone expects it.
inline constexpr INT kUntouched = -12345;

struct CAdapterRow
{
    const char* name;
    const std::type_info* adapter;
    WORD id;
    COptions before;
    EAct act;
    INT value; // written, or expected after the read (kUntouched: left alone)
    HRESULT answer;
    COptions after;
};

template <typename Model> void RunAdapterRows(Model& model, const std::vector<CAdapterRow>& rows)
{
    Zqpf::CDeviceModelMgrDdm& manager = model.Manager();
    for (const CAdapterRow& row : rows) {
        SCOPED_TRACE(row.name);
        Zqpf::CDdmAdapter* adapter = manager.FindAdapter(row.id);
        ASSERT_NE(adapter, nullptr) << row.id << " is not served";
        EXPECT_EQ(typeid(*adapter), *row.adapter) << typeid(*adapter).name();
        for (const auto& [feature, option] : row.before) model.Set(feature, option);
        if (row.act == EAct::Write) {
            EXPECT_EQ(manager.SetDdmIntValue(model.Devmode(), model.Size(), row.id, row.value), row.answer);
        } else {
            INT value = kUntouched;
            EXPECT_EQ(manager.GetDdmIntValue(model.Devmode(), model.Size(), row.id, &value), row.answer);
            EXPECT_EQ(value, row.value);
        }
        for (const auto& [feature, option] : row.after)
            EXPECT_EQ(model.Option(feature), option) << feature;
    }
}

} // namespace plvtest
