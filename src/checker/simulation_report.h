// The reports of a simulation (simulation.h): a text for the terminal and a
// JSON document for programs. They show what the runs gathered and decide
// nothing.
#pragma once

#include <string>

#include "checker/findings.h"
#include "checker/simulation.h"

namespace setup {

// The report of the simulation for the terminal.
std::string formatSimulation(const Simulation& simulation, ReportLanguage language);

// The same as one JSON document, for programs: the folders, per run its
// boxes (caption, icon, buttons, default, text, answer, by default), changes,
// shell opens and paused milliseconds; the records, the entry (its name,
// command and every value with its type) and what the
// uninstallation removed, left and lost. Button names are yes, no, cancel,
// ok and none; texts are UTF-8 with lines separated by "\n".
std::string formatSimulationJson(const Simulation& simulation);

// runSimulation and formatSimulation.
std::string simulate(const Package& package, const MachineOptions& options,
                     ReportLanguage language);

}  // namespace setup
