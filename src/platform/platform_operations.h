// The operations of PlatformServices as one table: each operation's name and
// whether it can fail stand once, in the order of the interface. The
// Operation enumeration, the names and the failure flags are all made from
// this table; the forms of the platform that count, record or fail calls (the
// in-memory one) name operations by it. Nothing here calls the system.
#pragma once

#include <cstddef>
#include <iterator>

namespace setup {

// X(name, member, canFail): member is the PlatformServices function of the
// operation (platform_services.h checks that it is one); canFail tells
// whether the operation has a failure result that a caller sees (empty text,
// false, nothing, Button::None, or a request that is not delivered); the rest
// always do their work.
// clang-format off
#define SETUP_PLATFORM_OPERATIONS(X) \
    X(ReadProfileString, readProfileString, true)      /* fails: empty text */                      \
    X(WriteProfileString, writeProfileString, true)    /* fails: not done (not in use), nothing changes */ \
    X(DeleteProfileKey, deleteProfileKey, true)        /* fails: not done (not in use), nothing changes */ \
    X(ReadRegistryValue, readRegistryValue, true)      /* fails: nothing */                         \
    X(ExpandEnvironment, expandEnvironment, true)      /* fails: nothing */                         \
    X(WriteRegistryTexts, writeRegistryTexts, true)    /* fails: no effect */                       \
    X(DeleteRegistryKey, deleteRegistryKey, true)      /* fails: no effect */                       \
    X(ProbeRegistryKey, probeRegistryKey, true)        /* fails: nothing (cannot tell) */           \
    X(RegistryKeyContents, registryKeyContents, true)  /* fails: nothing (cannot tell) */           \
    X(Attributes, attributes, true)                    /* fails: nothing */                         \
    X(SetAttributes, setAttributes, true)              /* fails: false, nothing changes */          \
    X(FindFile, findFile, true)                        /* fails: nothing */                         \
    X(FindNames, findNames, true)                      /* fails: no names */                        \
    X(FullPath, fullPath, true)                        /* fails: nothing */                         \
    X(FileIdentity, fileIdentity, true)                /* fails: nothing (cannot tell) */           \
    X(OpenForReading, openForReading, true)            /* fails: not done (not in use) */           \
    X(CopyFile, copyFile, true)                        /* fails: not done (not in use), nothing changes */ \
    X(DeleteFile, deleteFile, true)                    /* fails: not done (not in use), nothing changes */ \
    X(CreateFolder, createFolder, true)                /* fails: false, nothing changes */          \
    X(RemoveFolder, removeFolder, true)                /* fails: no effect */                       \
    X(DesktopFolder, desktopFolder, true)              /* fails: nothing */                         \
    X(DesktopOwner, desktopOwner, true)                /* fails: nothing (cannot tell) */           \
    X(DesktopOwnerFolder, desktopOwnerFolder, true)    /* fails: nothing */                         \
    X(ShellOpen, shellOpen, true)                      /* fails: nothing opened */                  \
    X(FindWindow, findWindow, true)                    /* fails: nothing */                         \
    X(AskWindowToClose, askWindowToClose, true)        /* fails: the request is not delivered */    \
    X(MessageBox, messageBox, true)                    /* fails: Button::None, nothing shown */     \
    X(UserLanguage, userLanguage, true)                /* fails: empty text */                      \
    X(ClaimSetupLock, claimSetupLock, true)            /* fails: nothing (cannot tell) */           \
    X(LowerCase, lowerCase, false)                                                                  \
    X(LocalDate, localDate, false)                                                                  \
    X(OwnPath, ownPath, false)                                                                      \
    X(CommandLine, commandLine, false)                                                              \
    X(Pause, pause, false)                                                                          \
    X(EndProcess, endProcess, false)
// clang-format on

enum class Operation {
#define SETUP_OPERATION_ENUMERATOR(name, member, canFail) name,
    SETUP_PLATFORM_OPERATIONS(SETUP_OPERATION_ENUMERATOR)
#undef SETUP_OPERATION_ENUMERATOR
};

struct OperationRow {
    Operation operation;
    const char* name;  // as written in the enumeration, for traces
    bool canFail;
};

inline constexpr OperationRow kOperations[] = {
#define SETUP_OPERATION_ROW(name, member, canFail) {Operation::name, #name, canFail},
    SETUP_PLATFORM_OPERATIONS(SETUP_OPERATION_ROW)
#undef SETUP_OPERATION_ROW
};

inline constexpr std::size_t kOperationCount = std::size(kOperations);

namespace detail {
constexpr bool operationsFollowTheEnumeration() {
    for (std::size_t i = 0; i < kOperationCount; ++i) {
        if (static_cast<std::size_t>(kOperations[i].operation) != i) return false;
    }
    return true;
}
}  // namespace detail
// One row per enumerator, in its order, so that a row is found by its index.
static_assert(detail::operationsFollowTheEnumeration());

// The operation's name as written in the enumeration.
constexpr const char* operationName(Operation operation) {
    return kOperations[static_cast<std::size_t>(operation)].name;
}
// Whether the operation has a failure result; failing the others has no effect.
constexpr bool canFail(Operation operation) {
    return kOperations[static_cast<std::size_t>(operation)].canFail;
}

}  // namespace setup
