// The names the dry run gives buttons and changes, each in one table: the
// word of --answers and of the JSON document, and the words of the text
// report in English and in Japanese. Nothing here runs or reports.
#pragma once

#include <optional>
#include <string>

#include "checker/findings.h"
#include "memory/memory_platform.h"
#include "platform/platform_services.h"

namespace setup {

// yes, no, cancel, ok or none.
const char* buttonWord(Button button);
// The button a word of --answers names (lower case, none excluded); nothing
// for any other word.
std::optional<Button> answerNamed(const std::string& word);
// The button as the text report names it (Yes, はい, ...).
std::string buttonName(Button button, ReportLanguage language);

// The change as the reports name it; the JSON document's kinds are the
// English names.
const char* changeKindName(ChangeKind kind, ReportLanguage language);
// True for a change of the registry, which the reports give with its root.
bool isRegistryChange(ChangeKind kind);

}  // namespace setup
