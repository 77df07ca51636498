#pragma once
// CWatermarkSnapshot: the current watermark of a settings model kept aside while the watermark
// lists are loaded or saved, which go through the current "wm" settings, and put back after.
//
// Take reads the current watermark (CWatermarkInfo::GetWatermark) and "wmName"; when the
// watermark cannot be read nothing is taken and Restore does nothing. Restore writes both back
// and forgets them. The model is borrowed.

#include "framework/ddm/watermarks/CWatermarkInfo.h"

#include <string>

namespace Zqpf {

class IDeviceModelMgr;

class CWatermarkSnapshot
{
public:
    explicit CWatermarkSnapshot(IDeviceModelMgr* model) : m_model(model) {}

    bool Take();
    void Restore();
    bool IsTaken() const { return m_taken; }

private:
    IDeviceModelMgr* m_model;
    WATERMARK_RECORD m_record{};
    std::string m_name;
    bool m_taken = false;
};

} // namespace Zqpf
