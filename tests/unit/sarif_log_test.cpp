// The SARIF log's paths and URIs: absolute, normalized, relative to the
// base where they lie under it, percent-encoded.
#include "checker/sarif_log.h"

#include <gtest/gtest.h>

#include <string>

namespace setup {
namespace {

// Checks how a path becomes absolute with forward slashes, and how a file and a base folder become
// a URI. The tables are independent, but the second takes its input in the form the first expects
// as output.
struct PathRow {
    const char* path;
    const char* current;
    const char* absolute;
};

// A ".." at the root is dropped, so "../../../x" in /work gives "/x", and "//server" is never
// climbed past. A path with a drive ignores the current folder.
TEST(SarifPaths, AreMadeAbsoluteAndNormal) {
    const PathRow rows[] = {
        {"", "/work", "/work"},
        {"pkg/x.inf", "/work", "/work/pkg/x.inf"},
        {"a/../b/./x.inf", "/work", "/work/b/x.inf"},
        {"../../../x", "/work", "/x"},
        {"/home//u/pkg/", "/work", "/home/u/pkg"},
        {"pkg\\sub\\\\x.dll", "/work", "/work/pkg/sub/x.dll"},
        {"C:\\", "/work", "C:/"},
        {"C:\\\\pkg\\..\\x.inf", "/work", "C:/x.inf"},
        {"sub\\x.inf", "D:/Package", "D:/Package/sub/x.inf"},
        {"//server/share/../x", "/work", "//server/x"},
        {"\\\\server\\share\\x", "/work", "//server/share/x"},
    };
    for (const PathRow& row : rows) {
        EXPECT_EQ(absolutePath(row.path, row.current), row.absolute)
            << "path \"" << row.path << "\" in " << row.current;
    }
}

struct UriRow {
    const char* file;
    const char* base;
    const char* uri;
    bool relative;
};

// A colon in a relative URI is encoded, since "a:" would read as a scheme; the drive's colon in a
// file URI stays. The base itself does not count as lying under it.
TEST(SarifUris, AreRelativeUnderTheBaseAndFileUrisElsewhere) {
    const UriRow rows[] = {
        {"/work/pkg/x.inf", "/work", "pkg/x.inf", true},
        {"/work/pkg/x.inf", "/work/", "pkg/x.inf", true},
        {"/work/my file%#.dll", "/work", "my%20file%25%23.dll", true},
        {"/work/\xff\x82\xa0.dll", "/work", "%FF%82%A0.dll", true},
        {"/work/a:b.dll", "/work", "a%3Ab.dll", true},
        // A folder that only begins like the base is not under it.
        {"/workshop/x.inf", "/work", "file:///workshop/x.inf", false},
        {"/work", "/work", "file:///work", false},
        {"/x.inf", "", "file:///x.inf", false},
        {"C:/pkg/x.inf", "/work", "file:///C:/pkg/x.inf", false},
        {"C:/pkg/x.inf", "C:/", "pkg/x.inf", true},
        {"//server/share/x.inf", "/work", "file://server/share/x.inf", false},
    };
    for (const UriRow& row : rows) {
        // Starts as the opposite of the expected value, so a call that leaves it unset fails
        // below.
        bool relative = !row.relative;
        EXPECT_EQ(sarifUri(row.file, row.base, relative), row.uri)
            << "file \"" << row.file << "\" under \"" << row.base << "\"";
        EXPECT_EQ(relative, row.relative) << row.file;
    }
    // A folder's URI ends in exactly one slash, added only where the path has none.
    EXPECT_EQ(folderUri("/"), "file:///");
    EXPECT_EQ(folderUri("/home/my pkg"), "file:///home/my%20pkg/");
    EXPECT_EQ(folderUri("C:/"), "file:///C:/");
}

}  // namespace
}  // namespace setup
