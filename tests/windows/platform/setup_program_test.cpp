// Reads the built setup.exe's resources back with the system's resource and
// version functions: the embedded application manifest and the version
// information. The program is named by TAVIK_SETUP_EXE and the project's
// version by TAVIK_PROJECT_VERSION (both set by ctest).
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "scratch.h"

namespace setup::platform_tests {
namespace {

// Looks into the built program without starting it and compares its resources with what the build
// should have put there. One test searches the manifest text for required fragments; the other
// reads the version block, first as named strings and then as packed numbers, and holds both
// against the same project version. The small readers give an empty string or "<absent>" when
// something cannot be read, and the tests turn that into a failure. Both tests need their
// environment variables and fail without them.
std::string environment(const char* name) {
    char value[1024] = {};
    DWORD length = GetEnvironmentVariableA(name, value, sizeof value);
    return length < sizeof value ? std::string(value, length) : std::string();
}

// The manifest resource (type RT_MANIFEST, id 1) as text, or empty.
std::string manifestOf(const std::string& program) {
    // Loaded as data, the program is mapped without running any of its code, so its resources can
    // be read whatever it is built for.
    HMODULE module = LoadLibraryExA(program.c_str(), nullptr,
                                    LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    if (module == nullptr) return {};
    std::string text;
    HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(24));
    HGLOBAL loaded = found != nullptr ? LoadResource(module, found) : nullptr;
    const void* bytes = loaded != nullptr ? LockResource(loaded) : nullptr;
    if (bytes != nullptr)
        text.assign(static_cast<const char*>(bytes), SizeofResource(module, found));
    // The resource bytes live in the mapped module, so they are copied into text before it is
    // released.
    FreeLibrary(module);
    return text;
}

TEST(SetupProgram, EmbedsTheApplicationManifest) {
    const std::string program = setupProgramPath();
    ASSERT_FALSE(program.empty()) << "TAVIK_SETUP_EXE is not set";
    const std::string manifest = manifestOf(program);
    ASSERT_FALSE(manifest.empty()) << program;
    // These are matched as exact pieces of text, so a change in spacing, quotes or attribute order
    // in the manifest fails the test even if its meaning stays the same.
    const std::vector<std::string> required = {
        "<requestedExecutionLevel level=\"requireAdministrator\" uiAccess=\"false\"/>",
        "<supportedOS Id=\"{e2011457-1546-43c5-a5fe-008deee3d3f0}\"/>",  // Vista
        "<supportedOS Id=\"{35138b9a-5d96-4fbd-8e2d-a2440225f93a}\"/>",  // 7
        "<supportedOS Id=\"{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}\"/>",  // 8
        "<supportedOS Id=\"{1f676c76-80e1-4239-95bb-83d0f6d0da78}\"/>",  // 8.1
        "<supportedOS Id=\"{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}\"/>",  // 10 and 11
        "name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\"",
        "publicKeyToken=\"6595b64144ccf1df\"",
        ">true/pm</dpiAware>",
        ">PerMonitorV2, PerMonitor</dpiAwareness>",
    };
    for (const std::string& part : required) {
        SCOPED_TRACE(part);
        EXPECT_NE(manifest.find(part), std::string::npos);
    }
    // An activeCodePage element could change the code page that the A functions use in the
    // process, so the manifest must not have one.
    EXPECT_EQ(manifest.find("<activeCodePage"), std::string::npos);
    // With a start position of 0, rfind can match at the very beginning only, so even a byte order
    // mark or a blank before the declaration fails.
    EXPECT_EQ(manifest.rfind("<?xml", 0), 0u);
    EXPECT_NE(manifest.find("</assembly>"), std::string::npos);
}

// A string of the US English, UTF-16 string table, or "<absent>".
std::string versionString(const std::vector<char>& block, const std::string& name) {
    void* value = nullptr;
    UINT length = 0;
    std::string path = "\\StringFileInfo\\040904B0\\" + name;
    if (!VerQueryValueA(block.data(), path.c_str(), &value, &length) || value == nullptr)
        return "<absent>";
    // The value points into the block and ends with a zero; the copy stays valid after the block
    // is gone.
    return std::string(static_cast<const char*>(value));
}

TEST(SetupProgram, CarriesVersionInformationFromTheProjectVersion) {
    const std::string program = setupProgramPath();
    const std::string version = environment("TAVIK_PROJECT_VERSION");
    ASSERT_FALSE(program.empty()) << "TAVIK_SETUP_EXE is not set";
    ASSERT_FALSE(version.empty()) << "TAVIK_PROJECT_VERSION is not set";

    // A size of 0 means that no version information could be found.
    DWORD size = GetFileVersionInfoSizeA(program.c_str(), nullptr);
    ASSERT_GT(size, 0u) << program;
    std::vector<char> block(size);
    ASSERT_TRUE(GetFileVersionInfoA(program.c_str(), 0, size, block.data()));

    struct Row {
        const char* name;
        std::string expected;
    };
    const std::vector<Row> rows = {
        {"FileDescription", "Tavik Plug-In Setup"},
        {"ProductName", "Tavik Plug-In Setup"},
        {"FileVersion", version},
        {"ProductVersion", version},
        {"OriginalFilename", "setup.exe"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(versionString(block, row.name), row.expected);
    }

    // The numeric form: the dotted version, missing parts counted as 0.
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    // The path "\\" asks for the fixed part of the block. The pointer set here refers into block
    // and is not freed separately.
    ASSERT_TRUE(VerQueryValueA(block.data(), "\\", reinterpret_cast<void**>(&fixed), &length));
    ASSERT_NE(fixed, nullptr);
    EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
    unsigned parts[4] = {0, 0, 0, 0};
    // Scanning stops at the first missing part and leaves the rest at 0, so "1.2.3" gives 1, 2, 3,
    // 0.
    std::sscanf(version.c_str(), "%u.%u.%u.%u", &parts[0], &parts[1], &parts[2], &parts[3]);
    // Each number holds two parts of 16 bits, the earlier one in the upper half. For 1.2.3, high
    // is 0x00010002 and low is 0x00030000. A part above 65535 would not fit its half.
    const DWORD high = (parts[0] << 16) | parts[1];
    const DWORD low = (parts[2] << 16) | parts[3];
    EXPECT_EQ(fixed->dwFileVersionMS, high);
    EXPECT_EQ(fixed->dwFileVersionLS, low);
    EXPECT_EQ(fixed->dwProductVersionMS, high);
    EXPECT_EQ(fixed->dwProductVersionLS, low);
    EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));
}

}  // namespace
}  // namespace setup::platform_tests
