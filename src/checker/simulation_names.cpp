// The tables of button and change names.
#include "checker/simulation_names.h"

#include <cstddef>
#include <iterator>

namespace setup {

namespace {

struct ButtonNames {
    Button button;
    const char* word;
    const char* english;
    const char* japanese;
};

// None last: a button outside the table is named as none.
constexpr ButtonNames kButtons[] = {
    {Button::Yes, "yes", "Yes", "はい"},
    {Button::No, "no", "No", "いいえ"},
    {Button::Cancel, "cancel", "Cancel", "キャンセル"},
    {Button::Ok, "ok", "OK", "OK"},
    {Button::None, "none", "(none)", "（なし）"},
};
// The array takes its size from its rows, so adding or removing a row stops the build until this
// number follows.
static_assert(std::size(kButtons) == 5, "one row per Button");

// Searches by value, so only the last row's place matters. The reference points into a constant
// table and stays valid for the whole run, which lets buttonWord return a bare pointer.
const ButtonNames& namesOf(Button button) {
    for (const ButtonNames& names : kButtons) {
        if (names.button == button) return names;
    }
    return kButtons[std::size(kButtons) - 1];
}

// The registry flag decides, through isRegistryChange, whether the reports give a root with the
// change.
struct ChangeNames {
    ChangeKind kind;
    const char* english;
    const char* japanese;
    bool registry;
};

// In the order of ChangeKind, so that a kind indexes its row.
constexpr ChangeNames kChanges[] = {
    {ChangeKind::FileWritten, "file written", "ファイル書き込み", false},
    {ChangeKind::FileDeleted, "file deleted", "ファイル削除", false},
    {ChangeKind::FolderCreated, "folder created", "フォルダ作成", false},
    {ChangeKind::FolderRemoved, "folder removed", "フォルダ削除", false},
    {ChangeKind::AttributesSet, "attributes set", "属性設定", false},
    {ChangeKind::RegistryKeyCreated, "registry key created", "レジストリキー作成", true},
    {ChangeKind::RegistryValueWritten, "registry value written", "レジストリ値書き込み", true},
    {ChangeKind::RegistryKeyDeleted, "registry key deleted", "レジストリキー削除", true},
    {ChangeKind::RegistryValueDeleted, "registry value deleted", "レジストリ値削除", true},
};
// Counts on RegistryValueDeleted being the last kind: nine rows need it to have the value 8. A
// kind added after it must take its place here.
static_assert(std::size(kChanges) == static_cast<std::size_t>(ChangeKind::RegistryValueDeleted) + 1,
              "one row per ChangeKind");

// Evaluated while compiling. Two swapped rows would keep the count right but give each of the two
// kinds the other's name.
constexpr bool inKindOrder() {
    for (std::size_t i = 0; i < std::size(kChanges); ++i) {
        if (static_cast<std::size_t>(kChanges[i].kind) != i) return false;
    }
    return true;
}
static_assert(inKindOrder(), "the rows follow ChangeKind");

}  // namespace

const char* buttonWord(Button button) { return namesOf(button).word; }

// The comparison is exact, so "Yes" finds nothing. None has a word in the table too and must be
// skipped by hand.
std::optional<Button> answerNamed(const std::string& word) {
    for (const ButtonNames& names : kButtons) {
        if (names.button != Button::None && word == names.word) return names.button;
    }
    return std::nullopt;
}

std::string buttonName(Button button, ReportLanguage language) {
    const ButtonNames& names = namesOf(button);
    return language == ReportLanguage::Japanese ? names.japanese : names.english;
}

// Indexes without a bounds check: the kind must be one of the enumerators, which the assertions on
// kChanges tie to the rows.
const char* changeKindName(ChangeKind kind, ReportLanguage language) {
    const ChangeNames& names = kChanges[static_cast<std::size_t>(kind)];
    return language == ReportLanguage::Japanese ? names.japanese : names.english;
}

bool isRegistryChange(ChangeKind kind) { return kChanges[static_cast<std::size_t>(kind)].registry; }

}  // namespace setup
