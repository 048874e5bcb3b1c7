// Every way a run of the setup program can end, and the exit code each
// ending gives an unattended run (started with /quiet). An interactive run
// always exits with 0, whatever its ending: its user learns the outcome from
// the boxes, and whoever started it has always been given 0.
//
// The list stands here once: the driver's outcomes, the exit codes, and what
// the checker, the guides and the winget manifests say about them all come
// from it. Nothing here decides which ending a run has.
#pragma once

#include <cstddef>
#include <iterator>

namespace setup {

// X(name, exitCode, unattended, wingetResponse, english, japanese):
// - exitCode: the process's exit code when the run is unattended. Windows
//   Installer's value where the meaning is the same (deployment tools act on
//   those: 1618 is retried later), else a code of this program's own.
// - unattended: false for the endings only a person at the screen can bring
//   about (an answer No or Cancel, an extraction to the desktop); an
//   unattended run never ends so, and their code is never seen.
// - wingetResponse: the ReturnResponse a winget manifest lists for the code;
//   empty for success, which the manifest does not list.
// - english, japanese (UTF-8): what the ending means, for administrators.
// clang-format off
#define SETUP_RUN_OUTCOMES(X) \
    X(Done, 0, true, "", \
      "The plug-in was installed or uninstalled.", \
      "プラグインをインストールまたはアンインストールしました。") \
    X(SetupRunning, 1618, true, "installInProgress", \
      "Another plug-in setup is running on this machine: try again when it has ended.", \
      "このコンピューターで別のプラグインのセットアップが実行中です。終わってからやり直してください。") \
    X(NoDescription, 1639, true, "invalidParameter", \
      "The command line names no usable description file beside setup.exe.", \
      "コマンドラインが、setup.exe と同じフォルダーにある使える説明ファイルを指していません。") \
    X(Failed, 1603, true, "contactSupport", \
      "The setup failed for a reason without a code of its own.", \
      "ほかのコードのない理由でセットアップが失敗しました。") \
    X(HostNotInstalled, 2101, true, "missingDependency", \
      "Tavik is not installed: nothing was installed, nothing extracted.", \
      "Tavik がインストールされていません。何もインストールせず、展開もしていません。") \
    X(NoPluginFolder, 2102, true, "missingDependency", \
      "Tavik has no PlugIns folder: nothing was installed, nothing extracted.", \
      "Tavik に PlugIns フォルダーがありません。何もインストールせず、展開もしていません。") \
    X(HostWontQuit, 2103, true, "packageInUseByApplication", \
      "Tavik was running and did not quit when asked to.", \
      "Tavik が実行中で、終了を求めても終了しませんでした。") \
    X(FileInUse, 2104, true, "fileInUse", \
      "A file was still in use by another program after 10 seconds of retries.", \
      "10 秒間やり直しても、ファイルがほかのプログラムに使われたままでした。") \
    X(FileMissing, 2105, true, "custom", \
      "A file the description file lists is missing from the package.", \
      "説明ファイルに書かれたファイルがパッケージにありません。") \
    X(CopyFailed, 2106, true, "custom", \
      "A file could not be copied or a folder could not be made.", \
      "ファイルをコピーできなかったか、フォルダーを作成できませんでした。") \
    X(Refused, 2107, true, "custom", \
      "Refused for safety before changing anything: the package would replace what is not its " \
      "own, or its description file lacks Name or a usable UninstallKey.", \
      "安全のため、何も変更せずに中止しました。パッケージが自分のものでないものを置き換えるか、" \
      "説明ファイルに Name または使える UninstallKey がありません。") \
    X(UninstallIncomplete, 2108, true, "custom", \
      "The uninstall could not delete everything it recorded; its uninstall entry stays.", \
      "記録したものをすべては削除できませんでした。アンインストール項目は残っています。") \
    X(Declined, 1602, false, "cancelledByUser", \
      "The user answered No or Cancel (interactive runs only).", \
      "ユーザーが「いいえ」または「キャンセル」を選びました（対話的な実行のみ）。") \
    X(Extracted, 2109, false, "custom", \
      "The files were extracted to the desktop instead (interactive runs only).", \
      "代わりにファイルをデスクトップに展開しました（対話的な実行のみ）。")
// clang-format on

enum class RunOutcome : unsigned char {
#define SETUP_RUN_OUTCOME_ENUMERATOR(name, code, unattended, winget, english, japanese) name,
    SETUP_RUN_OUTCOMES(SETUP_RUN_OUTCOME_ENUMERATOR)
#undef SETUP_RUN_OUTCOME_ENUMERATOR
};

struct RunOutcomeRow {
    RunOutcome outcome;
    const char* name;  // as written in the enumeration
    unsigned exitCode;
    bool unattended;
    const char* wingetResponse;
    const char* english;
    const char* japanese;
};

inline constexpr RunOutcomeRow kRunOutcomes[] = {
#define SETUP_RUN_OUTCOME_ROW(name, code, unattended, winget, english, japanese) \
    {RunOutcome::name, #name, code, unattended, winget, english, japanese},
    SETUP_RUN_OUTCOMES(SETUP_RUN_OUTCOME_ROW)
#undef SETUP_RUN_OUTCOME_ROW
};

inline constexpr std::size_t kRunOutcomeCount = std::size(kRunOutcomes);

// The codes alone, so that setup.exe, which needs only them, carries no texts.
inline constexpr unsigned kUnattendedExitCodes[] = {
#define SETUP_RUN_OUTCOME_CODE(name, code, unattended, winget, english, japanese) code,
    SETUP_RUN_OUTCOMES(SETUP_RUN_OUTCOME_CODE)
#undef SETUP_RUN_OUTCOME_CODE
};

namespace detail {
constexpr bool outcomesFollowTheEnumeration() {
    for (std::size_t i = 0; i < kRunOutcomeCount; ++i) {
        if (static_cast<std::size_t>(kRunOutcomes[i].outcome) != i) return false;
    }
    return true;
}
// A deployment tool tells the endings apart by the code alone: no two rows
// share one, only Done is 0, and no other row gives a code that Windows
// Installer and the tools read as success (1641 and 3010 ask for a restart,
// 1707 is success).
constexpr bool exitCodesTellEndingsApart() {
    for (std::size_t i = 0; i < kRunOutcomeCount; ++i) {
        const unsigned code = kRunOutcomes[i].exitCode;
        if ((code == 0) != (kRunOutcomes[i].outcome == RunOutcome::Done)) return false;
        if (code == 1641 || code == 3010 || code == 1707) return false;
        for (std::size_t j = 0; j < i; ++j) {
            if (kRunOutcomes[j].exitCode == code) return false;
        }
    }
    return true;
}
}  // namespace detail
// One row per enumerator, in its order, so that a row is found by its index.
static_assert(detail::outcomesFollowTheEnumeration());
static_assert(detail::exitCodesTellEndingsApart());

// The outcome's row of the table.
constexpr const RunOutcomeRow& runOutcomeRow(RunOutcome outcome) {
    return kRunOutcomes[static_cast<std::size_t>(outcome)];
}

// The exit code the run gives for the outcome: the table's code when it is
// unattended, 0 for every interactive run.
constexpr unsigned exitCodeOf(RunOutcome outcome, bool unattended) {
    return unattended ? kUnattendedExitCodes[static_cast<std::size_t>(outcome)] : 0;
}

}  // namespace setup
