"""The boxes setup.exe may show, as the harness expects them: caption, kind and
the English and Japanese texts of every message id, and the shape (icon,
buttons, default button) of every kind. Kept apart from the program's own
catalogue on purpose: the scenarios check the program against this copy.

box(id, *values, answer=...) makes one expected box of a scenario; the
language is chosen when the scenario runs (texts are encoded then)."""

TITLE = "Tavik Plug-In Setup"
ERROR = "Error"

OK, CANCEL, YES, NO = 1, 2, 6, 7
BUTTON_NAMES = {OK: "OK", CANCEL: "Cancel", YES: "Yes", NO: "No"}

# kind: (icon, button ids in order, default button id)
KINDS = {
    "ErrorOk": ("error", [OK], OK),
    "ErrorYesNo": ("error", [YES, NO], YES),
    "QuestionYesNo": ("question", [YES, NO], YES),
    "QuestionYesNoCancel": ("question", [YES, NO, CANCEL], YES),
    "QuestionYesNoDefaultNo": ("question", [YES, NO], NO),
    "InfoOk": ("information", [OK], OK),
}

# id: (caption, kind, English, Japanese). A text is a string, or a function of
# the inserted values giving the string.
CATALOGUE = {
    "MsgAbort": (TITLE, "ErrorOk", "Abort to setup...", "セットアップを中止します"),
    "MsgHostRunning": (TITLE, "QuestionYesNo", "Tavik is still running\rQuit Tavik.exe?",
                       "Tavikが起動中です。\rTavikを終了させますか?"),
    "MsgHostWontQuit": (ERROR, "ErrorOk", "Cannot quit Tavik.exe ... :-(",
                        "Tavikを終了できませんでした..."),
    "MsgDesktopFolderFailed": (ERROR, "ErrorOk", "Cannot create folder on desktop",
                               "デスクトップにフォルダを作成できませんでした"),
    "MsgHostNotInstalled": (ERROR, "ErrorYesNo", "Tavik is not installed.\rOnly extract?",
                            "Tavikが正常にインストールされていません\r解凍しますか？"),
    "MsgNoPluginFolder": (ERROR, "ErrorOk",
                          "Cannot find Plug-In installing folder...\rNow extracting.",
                          "プラグインをインストールするフォルダが見つかりませんでした\r解凍のみ行います"),
    "MsgInstallDone": (TITLE, "QuestionYesNo",
                       "Setup successfully complete.\rDo you want to run Tavik?",
                       "セットアップは正常に終了しました。\rTavikを起動しますか？"),
    "MsgUninstallFailed": (ERROR, "ErrorOk", "Cannot delete some files.\rFail to uninstall",
                           "ファイルを削除できませんでした。\rアンインストールは失敗しました"),
    "MsgUninstallDone": (TITLE, "InfoOk", "Uninstall successfully complete.",
                         "アンインストールは正常に終了しました。"),
    "MsgFileMissing": (ERROR, "ErrorOk", lambda entry: "File not exists...\r" + entry,
                       lambda entry: "ファイルが見つかりません\r" + entry),
    "MsgFolderFailed": (ERROR, "ErrorOk", lambda folder: "Cannot create folder...\r" + folder,
                        lambda folder: "フォルダを作成できません\r" + folder),
    "MsgCopyFailed": (ERROR, "ErrorOk", lambda path: "Fail to copy file...\r" + path,
                      lambda path: "ファイルコピーに失敗しました\r" + path),
    "MsgConfirmInstall": (
        TITLE, "QuestionYesNoCancel",
        lambda name: 'Start to install the "' + name + '"\rDo you wish to do it?\r'
                     'If you want to ONLY extract, then push "No".',
        lambda name: '"' + name + '"のインストールをはじめます。\rよろしいですか?\r'
                     '「いいえ」を押すと解凍のみ行います'),
    "MsgAlreadyInstalled": (
        TITLE, "InfoOk",
        lambda name: '"' + name + '" is already exists.\rUpdate this!',
        lambda name: '既に"' + name + '"がインストールされています\rこれをアップデートします'),
    "MsgChooseFolder": (
        TITLE, "QuestionYesNo",
        lambda host, data: 'Are you ready to install under the Tavik\\PlugIns folder?\r'
                           '"Yes" ... under the Tavik.exe installed folder - ' + host + '\r'
                           '"No" ... under the Data folder - ' + data,
        lambda host, data: 'プラグインをTavikのPlugInsフォルダにインストールしてよろしいですか？\r'
                           '「はい」→Tavikフォルダ下のPlugInsフォルダ - ' + host + '\r'
                           '「いいえ」→データフォルダ下のPlugInsフォルダ - ' + data),
    "MsgConfirmUninstall": (
        TITLE, "QuestionYesNoDefaultNo",
        lambda name: 'Start to uninstall the "' + name + '"\rOK?',
        lambda name: '"' + name + '"をアンインストールします。\rよろしいですか?'),
    "MsgStartWithName": (
        TITLE, "InfoOk",
        lambda lines="": "Start setup.exe with the name of the plug-in to set up:\r"
                         "setup.exe NAME\r" + lines,
        lambda lines="": "セットアップするプラグインの名前を付けて、setup.exeを起動してください。\r"
                         "setup.exe 名前\r" + lines),
    "MsgFolderNotNamable": (
        ERROR, "ErrorOk",
        lambda folder: "Cannot use this folder: its name has letters this Windows cannot "
                       "pass on...\r" + folder,
        lambda folder: "このフォルダは使えません（名前にこのWindowsで扱えない文字があります）\r"
                       + folder),
    "MsgExtractFirst": (
        TITLE, "InfoOk",
        "The plug-in's files are not beside setup.exe.\r"
        "Extract all the files of the package to one folder first (in Explorer: \"Extract All\"),\r"
        "then start setup.exe in that folder again.",
        "setup.exeと同じフォルダにプラグインのファイルがありません。\r"
        "パッケージのファイルをすべて一つのフォルダに展開してから（エクスプローラーでは「すべて展開」）、\r"
        "そのフォルダのsetup.exeをもう一度起動してください。"),
    "MsgSetupRunning": (ERROR, "ErrorOk",
                        "Another plug-in setup is running...\rTry again when it has ended.",
                        "ほかのプラグインのセットアップが実行中です。\r"
                        "終了してから、もう一度お試しください。"),
}


def box(message_id, *values, answer=None):
    """One expected box; answer defaults to the kind's default button."""
    default = KINDS[CATALOGUE[message_id][1]][2]
    return {"id": message_id, "values": values, "answer": answer or default}


def expected_box(planned, japanese):
    """The expected box of `planned` as text: caption, text, icon, buttons, default."""
    caption, kind, english, japanese_text = CATALOGUE[planned["id"]]
    text = japanese_text if japanese else english
    if callable(text):
        text = text(*planned["values"])
    icon, buttons, default = KINDS[kind]
    return {"caption": caption, "text": text, "icon": icon, "buttons": buttons,
            "default": default}
