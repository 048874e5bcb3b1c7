// memory_run.exe: the setup logic over the in-memory platform as a Windows
// console program, built by MinGW as the product is (no exceptions in the
// logic or the platform). An install and its uninstall of the sample
// plug-in, every question answered Yes and every notice OK; exits 0 when
// both runs did what they must, else prints what failed and exits 1.
#include <cstdio>
#include <optional>
#include <string>

#include "driver/setup_driver.h"
#include "memory/logged_platform.h"
#include "memory/memory_platform.h"
#include "registration/registration.h"
#include "support/plugin_world.h"

namespace {

using namespace setup;

int failures = 0;

void check(bool condition, const char* what) {
    if (condition) return;
    std::printf("failed: %s\n", what);
    ++failures;
}

std::optional<Button> answerYes(const std::string&, const std::string&, DialogKind kind) {
    return kind == DialogKind::ErrorOk || kind == DialogKind::InfoOk ? Button::Ok : Button::Yes;
}

void checkRun(const MemoryPlatform& memory, const CallLog& log, unsigned code) {
    check(code == 0, "exit code 0");
    check(!log.budgetSpent(), "the run ends");
    check(log.afterEnd().empty(), "no call after the process end");
    check(!memory.hadUnexpectedMessageBox(), "every box answered");
}

}  // namespace

int main() {
    MemoryPlatform memory;
    PluginWorld world(memory);
    world.withHost().withPlugin().startedForInstall();
    memory.setAnswerer(answerYes);
    LoggedPlatform logged(memory);
    logged.log().setBudget(100000);
    const std::string placed = std::string(kWorldHostPlugins) + "myplugin.dll";
    const std::string entryKey = std::string(kUninstallRoot) + "\\MyPluginKey";

    checkRun(memory, logged.log(), runSetup(logged));
    check(memory.fileContents(placed) == std::string("plug-in code"), "the plug-in is installed");
    check(memory.fileExists(kWorldHostDescription), "the description copy is in the host folder");
    const std::optional<std::string> command =
        memory.registryText(RegistryRoot::LocalMachine, entryKey, "UninstallString");
    check(command.has_value(), "the uninstall entry is registered");

    memory.setOwnPath(std::string(kWorldHostFolder) + "setup.exe");
    memory.setCommandLine(command.value_or(""));
    checkRun(memory, logged.log(), runSetup(logged));
    check(!memory.fileExists(placed), "the plug-in is removed");
    check(!memory.fileExists(kWorldHostDescription), "the description copy is removed");
    check(!memory.registryKeyExists(RegistryRoot::LocalMachine, entryKey),
          "the uninstall entry is removed");
    check(!memory.messageBoxes().empty() &&
              memory.messageBoxes().back().text == "Uninstall successfully complete.",
          "the uninstall reports success");

    std::printf("%s\n", failures == 0
                            ? "install and uninstall over the in-memory platform: ok"
                            : "install and uninstall over the in-memory platform: FAILED");
    return failures == 0 ? 0 : 1;
}
