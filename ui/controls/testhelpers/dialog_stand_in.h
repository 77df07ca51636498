#pragma once
// Test support: dialogs of the display factory taken over by a test. While a CDialogStandIn
// lives, the factory's dialog table gives each of its names to the test's maker (which may
// record the name, make a dialog that answers at once, or give null: no dialog), ahead of every
// other table. One stand-in at a time.

#include "ui/controls/display/CDspCreator.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace plvtest {

class CDialogStandIn
{
public:
    using Make = std::function<std::unique_ptr<Zqpf::CDspDlg>(const Zqpf::CDisplayRequest& request)>;

    CDialogStandIn(std::vector<std::string> names, Make make) : m_names(std::move(names))
    {
        Current() = std::move(make);
        for (const std::string& name : m_names) m_rows.push_back({name, &Dispatch});
        m_tables.dialogs = m_rows;
        Zqpf::RegisterDisplayTables(&m_tables);
    }
    ~CDialogStandIn()
    {
        Zqpf::UnregisterDisplayTables(&m_tables);
        Current() = nullptr;
    }
    CDialogStandIn(const CDialogStandIn&) = delete;
    CDialogStandIn& operator=(const CDialogStandIn&) = delete;

private:
    static Make& Current()
    {
        static Make make;
        return make;
    }
    static std::unique_ptr<Zqpf::CDspDlg> Dispatch(const Zqpf::CDisplayRequest& request)
    {
        return Current() ? Current()(request) : nullptr;
    }

    std::vector<std::string> m_names;
    std::vector<Zqpf::CDialogRow> m_rows;
    Zqpf::CDisplayTables m_tables{};
};

// A maker that records each name it is asked for and makes no dialog.
inline CDialogStandIn::Make RecordingNoDialog(std::vector<std::string>& asked)
{
    return [&asked](const Zqpf::CDisplayRequest& request) -> std::unique_ptr<Zqpf::CDspDlg> {
        asked.push_back(request.name);
        return nullptr;
    };
}

} // namespace plvtest
