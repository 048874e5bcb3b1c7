// The simulation's report for the terminal, in English or Japanese: per run
// its boxes with their answers, its changes, shell opens and pauses; the
// removal records, the uninstall entry and what stays.
#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "checker/simulation_names.h"
#include "checker/simulation_report.h"
#include "common/text_rules.h"
#include "registration/registration.h"

namespace setup {

namespace {

// A registry key as 64-bit Windows shows it: setup.exe is a 32-bit program,
// so what it writes under HKLM\Software is kept in Software\WOW6432Node,
// where regedit and reg.exe find it.
std::string shownKey(RegistryRoot root, const std::string& key) {
    // HKCU\Software is not split between 32-bit and 64-bit programs, so such a key is shown
    // unchanged.
    if (root != RegistryRoot::LocalMachine) return "HKCU\\" + key;
    constexpr std::string_view kSoftware = "software\\";
    // The backslash in the prefix keeps a key such as "SoftwareX\A" from matching, and substr
    // simply yields less for a shorter key. The key's own spelling of the prefix is replaced:
    // "SOFTWARE\A" becomes "HKLM\Software\WOW6432Node\A".
    if (asciiLowerCase(key.substr(0, kSoftware.size())) == kSoftware) {
        return "HKLM\\Software\\WOW6432Node\\" + key.substr(kSoftware.size());
    }
    return "HKLM\\" + key;
}

// Lets a call hand over both wordings as a braced pair, so a text and its translation are changed
// together.
struct Words {
    const char* english;
    const char* japanese;
};

// Any language but Japanese gives English. The result is a std::string, so callers can join
// literals to it with +.
std::string say(const Words& words, ReportLanguage language) {
    return language == ReportLanguage::Japanese ? words.japanese : words.english;
}

// Appends one run: boxes, merged changes, shell opens, pauses and the abort line. formatSimulation
// calls it for each run, and the box numbers start again at 1 each time.
void formatRun(std::string& out, const SimulatedRun& run, ReportLanguage language) {
    unsigned number = 0;
    for (const SimulatedBox& box : run.boxes) {
        out += "  [" + say({"box", "ボックス"}, language) + " " + std::to_string(++number) + "] " +
               box.caption + " (" + box.icon + "; ";
        for (std::size_t i = 0; i < box.buttons.size(); ++i) {
            if (i > 0) out += " ";
            out += buttonName(box.buttons[i], language);
            // The star marks the default button, which need not be the one answered.
            if (box.buttons[i] == box.defaultChoice) out += "*";
        }
        out += ")\n";
        std::size_t begin = 0;
        // The <= makes an empty text print one blank line instead of none. For "a\nb" (size 3) the
        // first pass ends at 1 and sets begin to 2, the second ends at 3 and sets begin to 4,
        // which stops the loop.
        while (begin <= box.text.size()) {
            std::size_t end = box.text.find('\n', begin);
            if (end == std::string::npos) end = box.text.size();
            out += "      " + box.text.substr(begin, end - begin) + "\n";
            begin = end + 1;
        }
        out += "    " + say({"answer: ", "答え: "}, language) + buttonName(box.answer, language) +
               (box.byDefault ? say({" (default)", "（既定）"}, language) : "") + "\n";
    }
    // A file written several times (the description file, once per record)
    // is listed once, where it was first written, with the number of writes.
    // Found by an index of what is listed: a run may write many thousand files.
    std::vector<std::pair<Change, unsigned>> listed;
    // Maps a change to its position in listed. A position stays right when the vector grows, where
    // a pointer or reference into it would not.
    std::map<std::tuple<ChangeKind, std::string, std::string, RegistryRoot>, std::size_t> at;
    for (const Change& change : run.changes) {
        // The size of listed before the append is the position the new entry will get, so this
        // must come before emplace_back. For a known change emplace leaves the stored position
        // alone. With changes A, B, A, the entries get positions 0 and 1, and the second A raises
        // the count at 0 to 2.
        const auto [same, isNew] =
            at.emplace(std::make_tuple(change.kind, change.path, change.valueName, change.root),
                       listed.size());
        if (isNew) {
            listed.emplace_back(change, 1);
        } else {
            ++listed[same->second].second;
        }
    }
    // The order is that of first occurrences, not the full sequence: a file written, deleted and
    // written again shows as written twice, then deleted.
    for (const auto& [change, times] : listed) {
        std::string where = change.path;
        if (isRegistryChange(change.kind)) {
            where = shownKey(change.root, where);
            // Without a value name the line shows the key alone.
            if (!change.valueName.empty()) where += " : " + change.valueName;
        }
        out += std::string("  ") + changeKindName(change.kind, language) + ": " + where;
        if (times > 1) {
            out += " (" + std::to_string(times) + say({" times)", " 回)"}, language);
        }
        out += "\n";
    }
    for (const std::string& opened : run.opened) {
        out += "  " + say({"opened: ", "開く: "}, language) + opened + "\n";
    }
    // Room enough for every count: the largest 64-bit number of milliseconds gives 17 digits
    // before the point. 2500 milliseconds read "2.5".
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.1f",
                  static_cast<double>(run.pausedMilliseconds) / 1000);
    out += "  " + say({"fixed pauses: ", "固定の待ち時間: "}, language) + seconds +
           say({" s\n", " 秒\n"}, language);
    if (run.aborted) out += "  " + say({"the run aborted\n", "実行は中止されました\n"}, language);
}

}  // namespace

std::string formatSimulation(const Simulation& simulation, ReportLanguage language) {
    std::string out;
    if (simulation.setupStandIn) {
        out += say({"(the package has no setup.exe; the simulation puts a stand-in beside the "
                    ".inf)\n",
                    "（パッケージに setup.exe がないので、シミュレーションでは .inf "
                    "の隣に代わりのものを置きます）\n"},
                   language);
    }
    out += "== " + say({"Installation from ", "インストール: "}, language) +
           simulation.sourceFolder + "\n";
    formatRun(out, simulation.install, language);
    out += "  " +
           say({"removal records (DelFiles of the copy in Tavik's folder):",
                "削除記録（Tavik のフォルダにあるコピーの DelFiles）:"},
               language) +
           (simulation.records.empty() ? say({" none", " なし"}, language) : "") + "\n";
    // The number is the record's position in the list, counted from 0.
    for (std::size_t i = 0; i < simulation.records.size(); ++i) {
        out += "    " + std::to_string(i) + "=" + simulation.records[i] + "\n";
    }
    if (simulation.uninstallCommand) {
        out += "  " + say({"uninstall entry: ", "アンインストール項目: "}, language) +
               simulation.displayName.value_or("") + "\n";
        out += "    UninstallString=" + *simulation.uninstallCommand + "\n";
        for (const SimulatedValue& value : simulation.entryValues) {
            // Both are printed just above, from displayName and uninstallCommand, and would appear
            // twice.
            if (value.name == kDisplayNameValue || value.name == kUninstallStringValue) continue;
            // A REG_SZ value is shown plain; another type is named after the data, as in "1
            // (REG_DWORD)".
            out += "    " + value.name + "=" + value.data +
                   (value.type == "REG_SZ" ? "" : " (" + value.type + ")") + "\n";
        }
    } else {
        out += "  " + say({"no uninstall entry was registered\n",
                           "アンインストール項目は登録されませんでした\n"},
                          language);
    }
    // Whoever fills a Simulation must set uninstallCommand whenever uninstall is set, because it
    // is dereferenced here without a test.
    if (simulation.uninstall) {
        out += "== " + say({"Uninstallation: ", "アンインストール: "}, language) +
               *simulation.uninstallCommand + "\n";
        formatRun(out, *simulation.uninstall, language);
        const auto& boxes = simulation.uninstall->boxes;
        // Holds only when the first box's answer was not listed and differs from its default, a
        // Yes where Enter would give No. A listed yes leaves byDefault false, so the note is
        // dropped.
        if (!boxes.empty() && boxes.front().byDefault && boxes.front().answer == Button::Yes &&
            boxes.front().defaultChoice == Button::No) {
            out += say(
                {"  (the uninstall question answered Yes, as the user who starts the "
                 "uninstallation means it, though its default button is No; list a no for "
                 "it in --answers to see the uninstallation aborted)\n",
                 "  （アンインストールを始めた利用者の意図どおり、確認には「はい」と答えました。"
                 "既定のボタンは「いいえ」です。中止を見るには --answers "
                 "でこの箱に no を与えてください）\n"},
                language);
        }
    }
    out += "== " + say({"What stays", "残るもの"}, language) + "\n";
    if (simulation.left.empty() && simulation.lost.empty()) {
        out += "  " + say({"the machine is as before\n", "マシンは元のとおりです\n"}, language);
    }
    for (const std::string& entry : simulation.left) {
        out += "  " + say({"added: ", "追加: "}, language) + entry + "\n";
    }
    for (const std::string& entry : simulation.lost) {
        out += "  " + say({"gone: ", "消失: "}, language) + entry + "\n";
    }
    for (const Finding& finding : simulation.findings) {
        out += formatFindingLine(finding, language) + "\n";
    }
    return out;
}

// The Simulation is gone once its text is made; a caller that needs its findings or refusedAnswer
// has to call runSimulation itself.
std::string simulate(const Package& package, const MachineOptions& options,
                     ReportLanguage language) {
    return formatSimulation(runSimulation(package, options), language);
}

}  // namespace setup
