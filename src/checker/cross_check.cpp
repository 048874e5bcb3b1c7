// The cross-check: setup.exe's own run over the package on a simulated
// typical machine, on an English and a Japanese system, against the first
// stop the findings foretell. It reports only a stop they did not foresee.
#include <algorithm>
#include <optional>
#include <utility>

#include "checker/check_parts.h"
#include "checker/code_page_text.h"
#include "checker/simulation.h"
#include "common/text_rules.h"
#include "description/description_file.h"
#include "messages/messages.h"

namespace setup {

namespace {

// The fixed start of the message's text as the terminal shows it.
std::string boxStart(MessageId id, bool japanese) {
    const Message message = buildMessage(id, japanese, {});
    std::string text = displayUtf8(std::string(message.text.front().bytes),
                                   japanese ? CodePage::Japanese : CodePage::Western);
    std::replace(text.begin(), text.end(), '\r', '\n');
    return text;
}

}  // namespace

FilesLines filesLinesOf(const ScannedFile& scan) {
    FilesLines lines;
    const ScannedSection* files = firstSection(scan, kSectionFiles);
    if (!files) return lines;
    lines.section = files->line > 0 ? files->line : 1;
    // A decimal key is named as decimalKey names it, so the first of each
    // number is the one firstKey finds.
    for (const ScannedKey& key : files->keys) {
        if (isDecimalKey(key.name()))
            lines.keys.emplace_back(decimalKeyNumber(key.name()), key.line());
    }
    std::stable_sort(lines.keys.begin(), lines.keys.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    lines.keys.erase(std::unique(lines.keys.begin(), lines.keys.end(),
                                 [](const auto& a, const auto& b) { return a.first == b.first; }),
                     lines.keys.end());
    return lines;
}

unsigned FilesLines::lineOf(unsigned key) const {
    const auto found = std::lower_bound(keys.begin(), keys.end(), key,
                                        [](const std::pair<unsigned, unsigned>& entry,
                                           unsigned number) { return entry.first < number; });
    return found != keys.end() && found->first == key ? found->second : section;
}

SimulatedStops simulateStops(const Package& package) {
    SimulatedStops simulated;
    for (const bool japaneseUser : {false, true}) {
        MachineOptions options;
        options.japaneseUser = japaneseUser;
        options.answers = std::vector<Button>(8, Button::Yes);
        const InstallationOutcome installation =
            runInstallation(package, options, kTypicalPluginFolder);
        const auto box = std::find_if(installation.boxes.begin(), installation.boxes.end(),
                                      [](const SimulatedBox& b) { return b.icon == "error"; });
        if (box == installation.boxes.end()) continue;
        simulated.stops[japaneseUser ? 1 : 0] =
            std::make_pair(installation.filesWritten, box->text);
    }
    return simulated;
}

// A stop of a simulated installation on a typical machine that the other
// checks did not foresee: the first error box differs from the one the first
// stop announces. Put at the entry the copy stopped at.
void checkBySimulation(const SimulatedStops& simulated, const FilesLines& filesLines,
                       const std::string& file, std::vector<Finding>& findings) {
    // The box text on each system, English first.
    std::optional<std::pair<unsigned, std::string>> stops[2];
    for (const bool japaneseUser : {false, true}) {
        const Systems own = japaneseUser ? Systems::Japanese : Systems::English;
        const Finding* first = nullptr;
        for (const Finding& finding : findings) {
            if (!findingKind(finding.code).announcedBox && finding.code != FindingCode::PathTooLong)
                continue;
            if (finding.systems != Systems::All && finding.systems != own) continue;
            if (!first || finding.copyPosition < first->copyPosition) first = &finding;
        }
        // The in-memory platform knows no path length limit.
        if (first && !findingKind(first->code).announcedBox) continue;
        const auto& stop = simulated.stops[japaneseUser ? 1 : 0];
        if (!stop) continue;
        const unsigned copied = stop->first;
        // The same stop as foreseen, with the box it announces.
        const bool samePlace =
            first && (first->copyPosition == copied + 1 || first->copyPosition == 0);
        if (samePlace &&
            stop->second.rfind(boxStart(*findingKind(first->code).announcedBox, japaneseUser), 0) ==
                0) {
            continue;
        }
        std::string text = stop->second;
        std::replace(text.begin(), text.end(), '\n', ' ');
        stops[japaneseUser ? 1 : 0] = std::make_pair(copied, text);
    }
    if (!stops[0] && !stops[1]) return;
    const auto& known = stops[0] ? stops[0] : stops[1];
    Finding finding = makeFinding(file, filesLines.lineOf(known->first), FindingCode::InstallFails,
                                  {stops[0] ? stops[0]->second : stops[1]->second,
                                   stops[1] ? stops[1]->second : stops[0]->second});
    finding.copyPosition = known->first + 1;
    finding.systems = !stops[1] ? Systems::English : !stops[0] ? Systems::Japanese : Systems::All;
    findings.push_back(std::move(finding));
}

void checkBySimulation(const Package& package, const FilesLines& filesLines,
                       const std::string& file, std::vector<Finding>& findings) {
    checkBySimulation(simulateStops(package), filesLines, file, findings);
}

}  // namespace setup
