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

// A stop of a simulated installation on a typical machine that the other
// checks did not foresee: the first error box differs from the one the first
// stop announces. Put at the entry the copy stopped at.
void checkBySimulation(const Package& package, const ScannedFile& scan, const std::string& file,
                       std::vector<Finding>& findings) {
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
        MachineOptions options;
        options.japaneseUser = japaneseUser;
        options.answers = std::vector<Button>(8, Button::Yes);
        options.installOnly = true;
        const Simulation simulation = runSimulation(package, options);
        const auto box =
            std::find_if(simulation.install.boxes.begin(), simulation.install.boxes.end(),
                         [](const SimulatedBox& b) { return b.icon == "error"; });
        if (box == simulation.install.boxes.end()) continue;
        unsigned copied = 0;
        for (const Change& change : simulation.install.changes) {
            if (change.kind == ChangeKind::FileWritten &&
                asciiLowerCase(change.path).rfind(asciiLowerCase(kTypicalPluginFolder), 0) == 0) {
                ++copied;
            }
        }
        // The same stop as foreseen, with the box it announces.
        const bool samePlace =
            first && (first->copyPosition == copied + 1 || first->copyPosition == 0);
        if (samePlace &&
            box->text.rfind(boxStart(*findingKind(first->code).announcedBox, japaneseUser), 0) ==
                0) {
            continue;
        }
        std::string text = box->text;
        std::replace(text.begin(), text.end(), '\n', ' ');
        stops[japaneseUser ? 1 : 0] = std::make_pair(copied, text);
    }
    if (!stops[0] && !stops[1]) return;
    const auto& known = stops[0] ? stops[0] : stops[1];
    unsigned line = 1;
    if (const ScannedSection* files = firstSection(scan, kSectionFiles)) {
        line = files->line > 0 ? files->line : 1;
        if (const ScannedKey* key = firstKey(scan, *files, decimalKey(known->first)))
            line = key->line;
    }
    Finding finding = makeFinding(file, line, FindingCode::InstallFails,
                                  {stops[0] ? stops[0]->second : stops[1]->second,
                                   stops[1] ? stops[1]->second : stops[0]->second});
    finding.copyPosition = known->first + 1;
    finding.systems = !stops[1] ? Systems::English : !stops[0] ? Systems::Japanese : Systems::All;
    findings.push_back(std::move(finding));
}

}  // namespace setup
