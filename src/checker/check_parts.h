// The parts checkPackage is made of, each in its own file: the walks of the
// description file's lists on one system, the layout of its lines, and the
// cross-check against a simulated installation. Internal to the checker.
#pragma once

#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "checker/checks.h"
#include "checker/findings.h"
#include "checker/line_scanner.h"
#include "checker/package.h"
#include "memory/memory_platform.h"

namespace setup {

// Where the checks place the package on their in-memory systems.
inline constexpr char kCheckSourceFolder[] = "C:\\Package\\";

// A key of a Files or Delete list as setup.exe forms them: 0, 1, 2, ...
// without leading zeros or signs.
inline bool isDecimalKey(std::string_view key) {
    if (key.empty() || key.size() > 9) return false;
    if (key.size() > 1 && key[0] == '0') return false;
    return std::all_of(key.begin(), key.end(), [](char c) { return c >= '0' && c <= '9'; });
}
// The number of a key that isDecimalKey accepts.
inline unsigned decimalKeyNumber(std::string_view key) {
    unsigned number = 0;
    for (char c : key) number = number * 10 + static_cast<unsigned>(c - '0');
    return number;
}

// The findings of the General values and the Files and Delete walks on a
// system of the code page (scan read in that code page); returns for each
// of package.files whether some entry installs it on that system. None when
// the description file's name has no form in the code page.
std::vector<bool> checkLists(const Package& package, const ScannedFile& scan, CodePage codePage,
                             const std::string& file, std::vector<Finding>& out);

// The notes on which users get which readme.
void checkReadmeLanguages(const Package& package, const ScannedFile& scan, const std::string& file,
                          std::vector<Finding>& out);

// Findings of the file's layout, from the lines alone.
void checkLayout(const ScannedFile& scan, const std::string& file, std::vector<Finding>& out);

// Where the Files list's keys are, kept from a scan for findings made
// after it is gone: the line a finding at key N gets, as firstKey finds it.
struct FilesLines {
    unsigned section = 1;  // the first [Files] header's line; 1 without one
    // The first line of each decimal key (number, line), by number.
    std::vector<std::pair<unsigned, unsigned>> keys;

    // The key's line; the section's when the key is not there.
    unsigned lineOf(unsigned key) const;
};
FilesLines filesLinesOf(const ScannedFile& scan);

// What the cross-check keeps of setup.exe's installation on a typical
// machine, English system first: the files written before the first error
// box and its text, or nothing when no error box came.
struct SimulatedStops {
    std::optional<std::pair<unsigned, std::string>> stops[2];
};
// Runs both installations; they depend on the package alone, so that they
// can run before the findings are made, and the machine is gone by then.
SimulatedStops simulateStops(const Package& package);

// A stop of a simulated installation on a typical machine that the findings
// so far did not foresee, as one more finding.
void checkBySimulation(const SimulatedStops& simulated, const FilesLines& filesLines,
                       const std::string& file, std::vector<Finding>& findings);
void checkBySimulation(const Package& package, const FilesLines& filesLines,
                       const std::string& file, std::vector<Finding>& findings);

}  // namespace setup
