#include "render/engine/params/param_engine.h"

#include "render/engine/XLPDEV.h"
#include "render/shell/plugin/COemPDEVUni.h"

#include "framework/model/manager/CDeviceModelMgr.h"

#include "platform/errors.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

// A manager that serves the settings of a table by identifier, for the engine's road through a
// settings model: numbers, texts, stores (which it keeps), and refusals of what it lacks.
class CTableManager : public Zqpf::CDeviceModelMgr
{
public:
    std::map<WORD, INT32> numbers;
    std::map<WORD, std::u16string> texts;

    HRESULT GetDdmIntValue(DEVMODEW* devmode, DWORD size, WORD id, INT32* value) override
    {
        EXPECT_EQ(devmode, nullptr);
        EXPECT_EQ(size, 0u);
        const auto it = numbers.find(id);
        if (it == numbers.end()) return E_FAIL;
        *value = it->second;
        return S_OK;
    }
    HRESULT SetDdmIntValue(DEVMODEW*, DWORD, WORD id, INT32 value) override
    {
        if (!numbers.count(id)) return E_FAIL;
        numbers[id] = value;
        return S_OK;
    }
    HRESULT GetDdmDataNode(DEVMODEW*, DWORD, WORD id, LPCWSTR* text) override
    {
        const auto it = texts.find(id);
        if (it == texts.end()) return E_FAIL;
        *text = it->second.c_str();
        return S_OK;
    }
};

class XLParamEngineModelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_plugin.m_pDeviceModel = &m_model;
        m_pdev.leadingMagic = m_pdev.trailingMagic = kXLPDEVMagic;
        m_pdev.pluginPdev = &m_plugin;
        m_pdev.colorDevice = 2;
        XLInitParamOverrides(&m_pdev, false);
    }
    UINT64 Get(WORD id, WORD type) { return XLGetParam(&m_pdev, id, type); }

    CTableManager m_model;
    COemPDEVUni m_plugin;
    XLPDEV m_pdev{};
};

// The model's answers come before the images, in the parameter's width, and pass the rules.
TEST_F(XLParamEngineModelTest, TheModelAnswersFirstAndTheRulesStand)
{
    struct Row
    {
        const char* name;
        std::map<WORD, INT32> numbers;
        WORD id, type;
        UINT64 expected;
    } rows[] = {
        {"264 in its width", {{264, 0x12345}}, 264, kXLTypeUShort, 0x2345},
        {"8205 while 336 = 1", {{8205, 0x2000000}, {336, 1}}, 8205, kXLTypeULong, 0x01010802},
        {"8205 while 336 = 0", {{8205, 0x2010000}, {336, 0}}, 8205, kXLTypeULong, 0x2010000},
        {"346 at 300 dpi", {{346, 5}, {20, 300}}, 346, kXLTypeByte, 0},
        {"346 at 600 dpi", {{346, 5}, {20, 600}}, 346, kXLTypeByte, 5},
        {"287 while 293 = 0", {{287, 3}, {293, 0}}, 287, kXLTypeUShort, 0},
        {"287 while 293 = 2", {{287, 3}, {293, 2}}, 287, kXLTypeUShort, 3},
        {"287 while 293 = 4", {{287, 3}, {293, 4}}, 287, kXLTypeUShort, 3},
        {"279 needs colour and ICM", {{279, 9}, {293, 2}, {270, 1}}, 279, kXLTypeShort, 0},
        {"279 with both", {{279, 9}, {293, 2}, {270, 0}}, 279, kXLTypeShort, 9},
        {"392 while 270 = 1", {{392, 6}, {270, 1}}, 392, kXLTypeLong, 0},
        {"392 while 270 = 0", {{392, 6}, {270, 0}}, 392, kXLTypeLong, 6},
        {"454 while 270 = 0", {{454, 3}, {270, 0}}, 454, kXLTypeByte, 0},
        {"454 while 270 = 1", {{454, 3}, {270, 1}}, 454, kXLTypeByte, 3},
        {"1307 while 271 ends in 8", {{1307, 1}, {271, 0x108}}, 1307, kXLTypeFlag, 1},
        {"1307 otherwise", {{1307, 1}, {271, 0x109}}, 1307, kXLTypeFlag, 0},
        {"a bit the model serves", {{1335, 1}}, 1335, kXLTypeFlag, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        m_model.numbers = row.numbers;
        EXPECT_EQ(Get(row.id, row.type), row.expected);
    }
    // A text of the model is its pooled pointer; one it lacks comes from the image.
    m_model.texts = {{259, u"Model From The Settings"}};
    EXPECT_EQ(Get(259, kXLTypeText), reinterpret_cast<UINT64>(m_model.texts[259].c_str()));
    EXPECT_EQ(std::u16string(reinterpret_cast<const WCHAR*>(Get(19, kXLTypeText))), u"A4");
}

// A type-6 read of an identifier the table does not know asks the model's integer with width 0
// and yields 0; 289 fails the lookup whatever the model says.
TEST_F(XLParamEngineModelTest, UnknownIdentifiers)
{
    m_model.numbers = {{29999, 7}, {289, 7}};
    EXPECT_EQ(Get(29999, kXLTypeText), 0u);
    EXPECT_EQ(Get(289, kXLTypeUShort), 0u);
    EXPECT_FALSE(XLLookupParam(&m_pdev, 289, nullptr));
    const DWORD value = 7;
    EXPECT_EQ(XLSetParam(289, &m_pdev, &value), kXLParamNoValue);
}

// The capture reads each parameter from the model in list order (346 against the live 300
// dpi, 454 against the captured 270), and freezes them: a value stored for parameter 20 is not
// seen until the next capture, while a parameter that is not captured is read live.
TEST_F(XLParamEngineModelTest, CaptureFreezesTwelveParameters)
{
    m_model.numbers = {{20, 300}, {346, 5}, {270, 0}, {454, 3}, {455, 2}, {12, 1}};
    XLInitParamOverrides(&m_pdev, true);
    EXPECT_TRUE(m_pdev.stateFlags & kXLStateOverridesCaptured);
    EXPECT_EQ(Get(346, kXLTypeByte), 0u);
    EXPECT_EQ(Get(454, kXLTypeByte), 0u);
    EXPECT_EQ(Get(455, kXLTypeByte), 2u);
    EXPECT_EQ(Get(20, kXLTypeShort), 300u);

    const DWORD quality = 600, copies = 4;
    EXPECT_EQ(XLSetParam(20, &m_pdev, &quality), kXLParamOk);
    EXPECT_EQ(m_model.numbers[20], 600);
    EXPECT_EQ(Get(20, kXLTypeShort), 300u);
    EXPECT_EQ(XLSetParam(12, &m_pdev, &copies), kXLParamOk);
    EXPECT_EQ(Get(12, kXLTypeShort), 4u);
    // A store the model refuses, and a text, answer 0x10.
    EXPECT_EQ(XLSetParam(21, &m_pdev, &quality), kXLParamNoValue);
    EXPECT_EQ(XLSetParam(259, &m_pdev, &quality), kXLParamNoValue);

    XLInitParamOverrides(&m_pdev, true);
    EXPECT_EQ(Get(20, kXLTypeShort), 600u);
    EXPECT_EQ(Get(346, kXLTypeByte), 5u);
}

} // namespace
