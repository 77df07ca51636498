#pragma once
// CBidiADCInitializer: what links a sheet's tab to the printer's bidirectional status. Held by
// the Basic and Paper/Output tabs over the tab's data manager (borrowed).
//
// StartStatusMonitor writes the printer's "Printer Bidi" values (WriteBidiRegistryValues) and
// starts the status program that "*BidiEXE:" names in the driver's folder with the printer's
// name (nothing when there is none); StartCount counts its calls.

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
    IDataMgr* m_data;
    std::string m_text;
    int m_starts = 0;
};

} // namespace Zqpf
