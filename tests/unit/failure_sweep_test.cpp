// Whole runs over MemoryPlatform that once went wrong after a failure or an
// unusual machine, kept as plain runs.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "driver/setup_driver.h"
#include "support/memory_platform.h"
#include "support/plugin_world.h"

namespace setup {
namespace {

const std::string kHostDescription = kWorldHostDescription;
const std::string kHostSetup = std::string(kWorldHostFolder) + "setup.exe";

// The sample plug-in, with a second Delete entry in its subfolder.
const std::string kSweepDescription = std::string(kWorldDescriptionText) + "1=sub\\cache.tmp\r\n";

std::optional<std::string> entryCommand(const MemoryPlatform& memory) {
    return memory.registryText(RegistryRoot::LocalMachine, kWorldEntryKey, "UninstallString");
}

// The DelFiles list of a description file, up to its first missing key.
std::vector<std::string> recordsOf(const MemoryPlatform& memory, const std::string& description) {
    std::vector<std::string> records;
    while (const auto value =
               memory.profileValue(description, "DelFiles", std::to_string(records.size()))) {
        if (value->empty()) break;
        records.push_back(*value);
    }
    return records;
}

// The sample plug-in installed into the folder the question picks, then the
// program started as the uninstall entry's command.
class AfterInstall : public ::testing::Test {
protected:
    void install(Button chooseFolder) {
        world.withHost().withDataFolder().withPlugin(kSweepDescription).startedForInstall();
        memory.queueAnswers({Button::Yes, chooseFolder, Button::No});
        runSetup(memory);
        memory.setOwnPath(kHostSetup);
        memory.setCommandLine(entryCommand(memory).value_or(""));
        records = recordsOf(memory, kHostDescription);
        ASSERT_EQ(records.size(), 5u);
    }

    void uninstallCompletes() {
        memory.queueAnswers({Button::Yes, Button::Ok});
        runSetup(memory);
        EXPECT_EQ(memory.messageBoxes().back().text, "Uninstall successfully complete.");
        for (const std::string& record : records) EXPECT_FALSE(memory.fileExists(record)) << record;
        EXPECT_FALSE(memory.fileExists(kHostDescription));
    }

    MemoryPlatform memory;
    PluginWorld world{memory};
    std::vector<std::string> records;
};

// Tavik's own entry gone (Tavik uninstalled, its folder left): the uninstall
// offers extraction, finds no plug-in files beside the host copy of the
// description file, and must leave that copy's records as they are.
TEST_F(AfterInstall, ExtractionInsteadOfUninstallKeepsTheRecords) {
    install(Button::Yes);
    memory.deleteRegistryKey(RegistryRoot::LocalMachine, kWorldHostUninstallKey);
    memory.queueAnswers({Button::Yes, Button::Ok});
    runSetup(memory);
    EXPECT_EQ(memory.messageBoxes().back().text, "File not exists...\rmyplugin.dll");
    EXPECT_EQ(recordsOf(memory, kHostDescription), records);

    // Tavik installed again: the uninstall now removes the plug-in.
    world.withHost();
    uninstallCompletes();
}

}  // namespace
}  // namespace setup
