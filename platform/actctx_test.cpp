/*
 * Checks contexts end to end against the test module PLVTEST.DLL: creation by path and by handle,
 * the error for each refused record, and the nesting of activations across threads. The manifest
 * text serves as the probe for lifetime, since it reads empty once the last reference is gone.
 */
#include "platform/actctx.h"

#include "platform/errors.h"
#include "platform/module.h"
#include "platform/paths.h"
#include "platform/resources.h"
#include "platform/testing/testing.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>

namespace {

class PlvActCtxTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_path = PlvWindowsPath(std::filesystem::canonical(plvtest::BuiltProgram("resources/PLVTEST.DLL")).string());
    }
    // The record points into m_path, so it is usable only while the fixture lives.
    ACTCTXW Record(WORD resource) const
    {
        ACTCTXW a{};
        a.cbSize = sizeof(a);
        a.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID;
        a.lpSource = m_path.c_str();
        a.lpResourceName = MAKEINTRESOURCEW(resource);
        return a;
    }
    // Resource 2 is a manifest; resource 3, used below, is text that is not one.
    HANDLE Make(WORD resource = 2) const
    {
        const ACTCTXW a = Record(resource);
        return CreateActCtxW(&a);
    }

    std::u16string m_path;
};

TEST_F(PlvActCtxTest, AContextIsAModulesManifest)
{
    HANDLE context = Make();
    ASSERT_NE(context, INVALID_HANDLE_VALUE);
    EXPECT_NE(PlvActCtxManifest(context).find("name=\"Plv.Test.Resources\""), std::string::npos);
    // By the handle of a module opened as data, too.
    HMODULE module = LoadLibraryExW(m_path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_TRUE(module);
    ACTCTXW byHandle = Record(2);
    byHandle.dwFlags |= ACTCTX_FLAG_HMODULE_VALID;
    // Without a path, only the module handle can supply the manifest.
    byHandle.lpSource = nullptr;
    byHandle.hModule = module;
    HANDLE second = CreateActCtxW(&byHandle);
    EXPECT_NE(second, INVALID_HANDLE_VALUE);
    EXPECT_NE(second, context);
    ReleaseActCtx(second);
    FreeLibrary(module);
    ReleaseActCtx(context);
    EXPECT_TRUE(PlvActCtxManifest(context).empty()) << "released";
}

TEST_F(PlvActCtxTest, WhatMakesNoContext)
{
    struct Case
    {
        const char* name;
        ACTCTXW record;
        DWORD error;
    };
    ACTCTXW wrongSize = Record(2);
    // Any size other than sizeof(ACTCTXW), which is 56, is refused.
    wrongSize.cbSize = 32;
    ACTCTXW noSource = Record(2);
    noSource.lpSource = nullptr;
    ACTCTXW firstResource = Record(2);
    // With the name flag cleared, the 2 still in lpResourceName is ignored.
    firstResource.dwFlags = 0; // resource 1, which the module has not
    ACTCTXW missing = Record(2);
    missing.lpSource = u"C:\\Nowhere\\NONE.DLL";
    const Case cases[] = {
        {"a record of another size", wrongSize, ERROR_INVALID_PARAMETER},
        {"no source", noSource, ERROR_INVALID_PARAMETER},
        {"no such resource", firstResource, ERROR_RESOURCE_NAME_NOT_FOUND},
        {"a text that is no manifest", Record(3), ERROR_SXS_CANT_GEN_ACTCTX},
        {"no such module", missing, ERROR_MOD_NOT_FOUND},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared so that an error left by the previous case cannot satisfy this one.
        SetLastError(0);
        EXPECT_EQ(CreateActCtxW(&c.record), INVALID_HANDLE_VALUE);
        EXPECT_EQ(GetLastError(), c.error);
    }
}

// Activations nest per thread; each ends by its cookie, the latest first.
TEST_F(PlvActCtxTest, ActivationsNestPerThread)
{
    // Both come from the same resource, yet each call makes a separate context with its own count.
    HANDLE a = Make(), b = Make();
    ULONG_PTR first = 0, second = 0;
    ASSERT_TRUE(ActivateActCtx(a, &first));
    ASSERT_TRUE(ActivateActCtx(b, &second));
    EXPECT_NE(first, second);
    HANDLE current = nullptr;
    ASSERT_TRUE(GetCurrentActCtx(&current));
    EXPECT_EQ(current, b);
    // Returns the reference GetCurrentActCtx added; otherwise b would outlive the forced
    // deactivation below.
    ReleaseActCtx(current);

    std::thread([&] {
        // Starts as a non-null value, so the null seen afterwards must have been written by the
        // call.
        HANDLE other = INVALID_HANDLE_VALUE;
        EXPECT_TRUE(GetCurrentActCtx(&other));
        EXPECT_EQ(other, nullptr) << "another thread has none active";
        SetLastError(0);
        EXPECT_FALSE(DeactivateActCtx(0, second));
        EXPECT_EQ(GetLastError(), ERROR_SXS_INVALID_DEACTIVATION) << "nor this thread's cookies";
    }).join();

    // An active context outlives its creator's reference.
    ReleaseActCtx(b);
    EXPECT_FALSE(PlvActCtxManifest(b).empty());
    SetLastError(0);
    EXPECT_FALSE(DeactivateActCtx(0, first));
    EXPECT_EQ(GetLastError(), ERROR_SXS_EARLY_DEACTIVATION);
    EXPECT_TRUE(DeactivateActCtx(DEACTIVATE_ACTCTX_FLAG_FORCE_EARLY_DEACTIVATION, first)) << "the later one with it";
    // The count of b went 1 on creation, 2 on activation, 3 and back to 2 around GetCurrentActCtx,
    // 1 after its creator's release, and 0 here.
    EXPECT_TRUE(PlvActCtxManifest(b).empty());
    SetLastError(0);
    EXPECT_FALSE(DeactivateActCtx(0, second));
    EXPECT_EQ(GetLastError(), ERROR_SXS_INVALID_DEACTIVATION);
    ASSERT_TRUE(GetCurrentActCtx(&current));
    EXPECT_EQ(current, nullptr);
    ULONG_PTR again = 0;
    // The forced deactivation dropped only the activation's reference to a, so its creator's
    // reference still keeps it usable.
    EXPECT_TRUE(ActivateActCtx(a, &again));
    EXPECT_TRUE(DeactivateActCtx(0, again));
    // A null cookie is refused before a reference is added, so the release below is the last.
    EXPECT_FALSE(ActivateActCtx(a, nullptr));
    ReleaseActCtx(a);
}

} // namespace
