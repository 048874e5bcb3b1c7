// The operations of PlatformServices as one table: each operation's name and
// whether it can fail stand once, in the order of the interface. The
// Operation enumeration, the names and the failure flags are all made from
// this table; the forms of the platform that count, record or fail calls (the
// in-memory one) name operations by it. Nothing here calls the system.
#pragma once

#include <cstddef>
#include <iterator>

namespace setup {

// X(name, canFail): canFail tells whether the operation has a failure result
// that a caller sees (empty text, false, nothing, Button::None, or a request
// that is not delivered); the rest always do their work.
// clang-format off
#define SETUP_PLATFORM_OPERATIONS(X) \
    X(ReadProfileString, true)   /* fails: empty text */                           \
    X(WriteProfileString, true)  /* fails: not done (not in use), nothing changes */ \
    X(DeleteProfileKey, true)    /* fails: not done (not in use), nothing changes */ \
    X(ReadRegistryText, true)    /* fails: nothing */                              \
    X(ExpandEnvironment, true)   /* fails: nothing */                              \
    X(WriteRegistryTexts, true)  /* fails: no effect */                            \
    X(DeleteRegistryKey, true)   /* fails: no effect */                            \
    X(ProbeRegistryKey, true)    /* fails: nothing (cannot tell) */                \
    X(RegistryKeyContents, true) /* fails: nothing (cannot tell) */                \
    X(Attributes, true)          /* fails: nothing */                              \
    X(SetAttributes, true)       /* fails: false, nothing changes */               \
    X(FindFile, true)            /* fails: nothing */                              \
    X(FindNames, true)           /* fails: no names */                             \
    X(FullPath, true)            /* fails: nothing */                              \
    X(FileIdentity, true)        /* fails: nothing (cannot tell) */                \
    X(OpenForReading, true)      /* fails: not done (not in use) */                \
    X(CopyFile, true)            /* fails: not done (not in use), nothing changes */ \
    X(DeleteFile, true)          /* fails: not done (not in use), nothing changes */ \
    X(CreateFolder, true)        /* fails: false, nothing changes */               \
    X(RemoveFolder, true)        /* fails: no effect */                            \
    X(DesktopFolder, true)       /* fails: nothing */                              \
    X(DesktopOwner, true)        /* fails: nothing (cannot tell) */                \
    X(DesktopOwnerFolder, true)  /* fails: nothing */                              \
    X(ShellOpen, true)           /* fails: nothing opened */                       \
    X(FindWindow, true)          /* fails: nothing */                              \
    X(AskWindowToClose, true)    /* fails: the request is not delivered */         \
    X(MessageBox, true)          /* fails: Button::None, nothing shown */          \
    X(UserLanguage, true)        /* fails: empty text */                           \
    X(ClaimSetupLock, true)      /* fails: nothing (cannot tell) */                \
    X(LowerCase, false)                                                            \
    X(LocalDate, false)                                                            \
    X(OwnPath, false)                                                              \
    X(CommandLine, false)                                                          \
    X(Pause, false)                                                                \
    X(EndProcess, false)
// clang-format on

enum class Operation {
#define SETUP_OPERATION_ENUMERATOR(name, canFail) name,
    SETUP_PLATFORM_OPERATIONS(SETUP_OPERATION_ENUMERATOR)
#undef SETUP_OPERATION_ENUMERATOR
};

struct OperationRow {
    Operation operation;
    const char* name;  // as written in the enumeration, for traces
    bool canFail;
};

inline constexpr OperationRow kOperations[] = {
#define SETUP_OPERATION_ROW(name, canFail) {Operation::name, #name, canFail},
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
