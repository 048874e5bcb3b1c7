// The simulation as one JSON document, for programs.
#include "checker/simulation_names.h"
#include "checker/simulation_report.h"

namespace setup {

namespace {

// Puts the separator before each element but the first, so no comma trails, which JSON forbids. An
// empty list gives "[]", never null.
void appendJsonStrings(std::string& out, const std::vector<std::string>& texts) {
    out += "[";
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (i > 0) out += ", ";
        appendJsonString(out, texts[i]);
    }
    out += "]";
}

// Writes a complete object without a comma after it, so formatSimulationJson can place either run
// as the value of a key. The fixed indentation fits a run one level below the root.
void appendJsonRun(std::string& out, const SimulatedRun& run) {
    out += "{\n    \"boxes\": [";
    for (std::size_t i = 0; i < run.boxes.size(); ++i) {
        const SimulatedBox& box = run.boxes[i];
        out += i == 0 ? "\n      {\"caption\": " : ",\n      {\"caption\": ";
        appendJsonString(out, box.caption);
        out += ", \"icon\": ";
        appendJsonString(out, box.icon);
        out += ", \"buttons\": [";
        for (std::size_t b = 0; b < box.buttons.size(); ++b) {
            out += b == 0 ? "" : ", ";
            appendJsonString(out, buttonWord(box.buttons[b]));
        }
        out += "], \"default\": ";
        appendJsonString(out, buttonWord(box.defaultChoice));
        out += ", \"text\": ";
        appendJsonString(out, box.text);
        out += ", \"answer\": ";
        appendJsonString(out, buttonWord(box.answer));
        // The std::string makes the + a concatenation; two plain character pointers cannot be
        // added.
        out += std::string(", \"byDefault\": ") + (box.byDefault ? "true" : "false") + "}";
    }
    out += "],\n    \"changes\": [";
    for (std::size_t i = 0; i < run.changes.size(); ++i) {
        const Change& change = run.changes[i];
        out += i == 0 ? "\n      {\"kind\": " : ",\n      {\"kind\": ";
        appendJsonString(out, changeKindName(change.kind, ReportLanguage::English));
        // Only registry changes carry "root", so a reader must expect the key to be absent for
        // files and folders. The path is written as recorded, while the text report passes a
        // registry key through shownKey and may show it under WOW6432Node.
        if (isRegistryChange(change.kind)) {
            out += ", \"root\": ";
            appendJsonString(out, change.root == RegistryRoot::LocalMachine ? "HKLM" : "HKCU");
        }
        out += ", \"path\": ";
        appendJsonString(out, change.path);
        // Written for both value kinds even when the name is empty, which in the registry means
        // the key's default value.
        if (change.kind == ChangeKind::RegistryValueWritten ||
            change.kind == ChangeKind::RegistryValueDeleted) {
            out += ", \"value\": ";
            appendJsonString(out, change.valueName);
        }
        out += "}";
    }
    out += "],\n    \"opened\": ";
    appendJsonStrings(out, run.opened);
    out += ",\n    \"pausedMilliseconds\": " + std::to_string(run.pausedMilliseconds) +
           ",\n    \"aborted\": " + (run.aborted ? "true" : "false") + "\n  }";
}

}  // namespace

// Builds the document front to back with its top-level keys in a fixed order, each present in
// every document. What a simulation lacks appears as null or an empty array, so a reader need not
// test for missing keys.
std::string formatSimulationJson(const Simulation& simulation) {
    std::string out = "{\n  \"sourceFolder\": ";
    appendJsonString(out, simulation.sourceFolder);
    out += ",\n  \"hostFolder\": ";
    appendJsonString(out, simulation.hostFolder);
    out += std::string(",\n  \"setupStandIn\": ") + (simulation.setupStandIn ? "true" : "false");
    out += ",\n  \"install\": ";
    appendJsonRun(out, simulation.install);
    out += ",\n  \"records\": ";
    appendJsonStrings(out, simulation.records);
    out += ",\n  \"displayName\": ";
    // An absent name becomes null, a present but empty one "", so the two stay apart.
    if (simulation.displayName) {
        appendJsonString(out, *simulation.displayName);
    } else {
        out += "null";
    }
    out += ",\n  \"uninstallString\": ";
    if (simulation.uninstallCommand) {
        appendJsonString(out, *simulation.uninstallCommand);
    } else {
        out += "null";
    }
    out += ",\n  \"entryValues\": [";
    for (std::size_t i = 0; i < simulation.entryValues.size(); ++i) {
        const SimulatedValue& value = simulation.entryValues[i];
        out += i == 0 ? "\n    {\"name\": " : ",\n    {\"name\": ";
        appendJsonString(out, value.name);
        out += ", \"type\": ";
        appendJsonString(out, value.type);
        out += ", \"data\": ";
        appendJsonString(out, value.data);
        out += "}";
    }
    out += "]";
    out += ",\n  \"uninstall\": ";
    // null when no uninstallation ran, as with installOnly; "removed" below is then an empty
    // array.
    if (simulation.uninstall) {
        appendJsonRun(out, *simulation.uninstall);
    } else {
        out += "null";
    }
    // The files and folders the uninstallation deleted, in order.
    std::vector<std::string> removed;
    // Taken from the uninstallation's changes alone: what the installation deleted is not counted,
    // nor are registry deletions. Paths are not merged, so one deleted twice is listed twice.
    if (simulation.uninstall) {
        for (const Change& change : simulation.uninstall->changes) {
            if (change.kind == ChangeKind::FileDeleted || change.kind == ChangeKind::FolderRemoved)
                removed.push_back(change.path);
        }
    }
    out += ",\n  \"removed\": ";
    appendJsonStrings(out, removed);
    out += ",\n  \"left\": ";
    appendJsonStrings(out, simulation.left);
    out += ",\n  \"lost\": ";
    appendJsonStrings(out, simulation.lost);
    out += ",\n  \"errors\": [";
    // Gives the code name of each finding, not its message, so the result does not depend on a
    // language.
    for (std::size_t i = 0; i < simulation.findings.size(); ++i) {
        out += i == 0 ? "" : ", ";
        appendJsonString(out, codeName(simulation.findings[i].code));
    }
    out += "]\n}\n";
    return out;
}

}  // namespace setup
