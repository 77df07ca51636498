#pragma once
// Test support: a document-event object of the sample printer used directly, without a device
// context: it is given the sample DEVMODE as CREATEDCPRE gives it and its model is bound.

#include "ui/docevent/object/CDocEventPCLKVL.h"

#include "framework/ddm/testhelpers/ddm_models.h"
#include "framework/ddm/testhelpers/ddm_packets.h"

#include "platform/printer_dc.h"

#include <gtest/gtest.h>

#include <memory>

namespace plvtest {

class CDirectDocEvent
{
public:
    ::testing::AssertionResult Start()
    {
        if (auto built = m_sample.Build(); !built) return built;
        AddSampleCore(m_helper);
        object = std::make_unique<Zqpf::CDocEventPCLKVL>(m_sample.Printer());
        DOCEVENT_CREATEDCPRE create{nullptr, nullptr, m_sample.Devmode(), FALSE};
        if (object->DocumentEvent(DOCUMENTEVENT_CREATEDCPRE, nullptr, sizeof create, &create, 0, nullptr, &m_helper) != 1)
            return ::testing::AssertionFailure() << "CREATEDCPRE";
        // The renderer's image, as the job's start takes it, finds the part.
        (void)object->SetDevmode(reinterpret_cast<const BYTE*>(m_sample.Devmode()), m_sample.Size(), 0);
        if (!object->PrivatePart()) return ::testing::AssertionFailure() << "no private part";
        if (object->BindModel() != 1) return ::testing::AssertionFailure() << "BindModel";
        return ::testing::AssertionSuccess();
    }
    CSampleDdm& Sample() { return m_sample; }

    std::unique_ptr<Zqpf::CDocEventPCLKVL> object;

private:
    CSampleDdm m_sample;
    CTableHelperUni m_helper;
};

} // namespace plvtest
