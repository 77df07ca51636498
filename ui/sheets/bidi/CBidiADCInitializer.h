#pragma once
// CBidiADCInitializer: what links a sheet's tab to the printer's bidirectional status. Held by
// the Basic and Paper/Output tabs over the tab's data manager (borrowed).
//
// StartStatusMonitor would hand the device values to the status program that "*BidiEXE:" names
// and start it; no such program is on this machine, so it starts nothing and only counts its
// calls (StartCount), which is what the tabs' callers can rely on.

#include <string>

namespace Zqpf {

class IDataMgr;

class CBidiADCInitializer
{
public:
    explicit CBidiADCInitializer(IDataMgr* data) : m_data(data) {}
    virtual ~CBidiADCInitializer() = default;
    CBidiADCInitializer(const CBidiADCInitializer&) = delete;
    CBidiADCInitializer& operator=(const CBidiADCInitializer&) = delete;

    void StartStatusMonitor();
    int StartCount() const { return m_starts; }

private:
    [[maybe_unused]] IDataMgr* m_data;
    std::string m_text;
    int m_starts = 0;
};

} // namespace Zqpf
