// Host lookup, running-host shutdown and the plug-in folder choice.
#include "host/host_environment.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "memory/logged_platform.h"
#include "memory/memory_platform.h"
#include "messages/messages.h"
#include "support/plugin_world.h"

namespace setup {
namespace {

// The boxes of an English user.
Dialogs english(PlatformServices& platform) { return Dialogs{platform, false}; }

// The folder choice for the world's host and plug-in "My Plugin".
FolderChoice chooseFor(PlatformServices& platform) {
    // The description reads through the same services object that the choice gets. A test that
    // passes a LoggedPlatform therefore has the description's profile reads in the same log as the
    // rest.
    DescriptionFile description(platform, kWorldDescription);
    // The host folder is passed whether or not the world has a host, so the choice has to find out
    // for itself which folders exist.
    return chooseTargetFolder(platform, english(platform), kWorldHostFolder, description,
                              "My Plugin");
}

// Each row's text is stored as UninstallString under the local machine root and looked up on a
// fresh platform. The folder part, up to the last delimiter, must come back as an absolute path
// with its trailing backslash, and without a box shown, since a question belongs only to the case
// where no folder is found.
TEST(HostLookup, HostFolderIsTheFolderPartOfTavikUninstallString) {
    struct Row {
        std::string value;
        std::string folder;
        CodePage codePage = CodePage::Western;
    };
    const Row rows[] = {
        {"C:\\Program Files\\Tavik\\Uninst.exe", "C:\\Program Files\\Tavik\\"},
        {"C:\\Tavik\\unins.exe /x", "C:\\Tavik\\"},
        {" \tC:\\Tavik\\unins.exe\t ", "C:\\Tavik\\"},
        // Unquoted, the folder part of the whole text, in full.
        {"C:\\Tavik\\unins.exe /log=D:\\x.log", "C:\\Tavik\\unins.exe \\log=D:\\"},
        // Quoted, the folder part of the text inside the quotes.
        {"\"C:\\Program Files\\Tavik\\unins000.exe\" /x", "C:\\Program Files\\Tavik\\"},
        {" \"C:\\Tavik\\unins.exe\" ", "C:\\Tavik\\"},
        {"\"C:\\Tavik\\unins.exe\" /log=D:\\x.log", "C:\\Tavik\\"},
        {"\"C:\\Tavik\\unins.exe", "C:\\Tavik\\"},
        // As the system names the folder in full.
        {"C:/Tavik\\unins.exe", "C:\\Tavik\\"},
        {"C:/Program Files/Tavik/..\\Tavik.\\unins.exe", "C:\\Program Files\\Tavik\\"},
        {"\\\\server\\share\\Tavik\\unins.exe", "\\\\server\\share\\Tavik\\"},
        {"\"\\\\server\\share\\unins.exe\"", "\\\\server\\share\\"},
        // 表 is 0x95 0x5C: no delimiter in code page 932.
        {"C:\\\x95\x5Cunins.exe", "C:\\", CodePage::Japanese},
        {"\"C:\\\x95\x5C\\unins.exe\"", "C:\\\x95\x5C\\", CodePage::Japanese},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE("UninstallString [" + row.value + "]");
        MemoryPlatform platform(row.codePage);
        platform.setRegistryText(RegistryRoot::LocalMachine, kHostUninstallKey, "UninstallString",
                                 row.value);
        const HostFolderLookup lookup = findHostFolder(platform, english(platform));
        // ASSERT rather than EXPECT, because the next line dereferences the optional, which is
        // undefined when it is empty. A failure here also ends the test, so later rows are not
        // run.
        ASSERT_TRUE(lookup.folder.has_value());
        EXPECT_EQ(*lookup.folder, row.folder);
        EXPECT_TRUE(platform.messageBoxes().empty());
    }
}

// A value that cannot be read, or whose folder is not absolute (it would name
// a folder below whatever is current), counts as Tavik not installed.
TEST(HostLookup, UnusableUninstallStringAsksWhetherToExtract) {
    struct Row {
        const char* what;
        std::optional<std::string> value;
    };
    // The two long rows sit on either side of the buffer's limit: 255 bytes and the terminating
    // null fill 256 exactly and can be read, but hold no folder part, while 256 bytes do not fit.
    // In "arguments only" the folder part starts with "/", so it is rooted without a drive. The
    // blank inside the quotes is kept, unlike blanks around the whole value, and a path that
    // starts with a blank is relative.
    const Row rows[] = {
        {"no entry", std::nullopt},
        {"value longer than the 256-byte buffer", std::string(256, 'x')},
        {"a program name alone", "unins000.exe"},
        {"a quoted program name alone", "\"unins000.exe\" /x"},
        {"255 bytes without a delimiter", std::string(255, 'a')},
        {"blank", "   "},
        {"empty quotes", "\"\""},
        {"a lone quote", "\""},
        {"relative with a folder", "Tavik\\unins000.exe"},
        {"rooted without a drive", "\\Tavik\\unins000.exe"},
        {"a bare drive", "D:unins000.exe"},
        {"a UNC server without a share", "\\\\server\\unins000.exe"},
        {"a blank inside the quotes", "\" C:\\Tavik\\unins000.exe\""},
        {"arguments only", "/x C:\\Tavik\\unins000.exe"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        MemoryPlatform platform;
        // With no value nothing is written, so the entry is really missing; this differs from an
        // entry that exists but holds blanks or empty quotes.
        if (row.value) {
            platform.setRegistryText(RegistryRoot::LocalMachine, kHostUninstallKey,
                                     "UninstallString", *row.value);
        }
        // The answer has to be queued before the lookup, because the box is shown and answered
        // inside that call.
        platform.queueAnswer(Button::No);
        const HostFolderLookup lookup = findHostFolder(platform, english(platform));
        EXPECT_FALSE(lookup.folder.has_value());
        // The pressed button is handed back with the empty folder, so the caller can tell whether
        // the user wants to extract only without asking again.
        EXPECT_EQ(lookup.answer, Button::No);
        ASSERT_EQ(platform.messageBoxes().size(), 1u);
        EXPECT_EQ(platform.messageBoxes()[0].text, "Tavik is not installed.\rOnly extract?");
        EXPECT_EQ(platform.messageBoxes()[0].kind, DialogKind::ErrorYesNo);
    }
}

// The lookup tries the view the program itself sees and turns to the 64-bit view only when the
// first gives no usable value. A row can fill either view, both or neither, and the question may
// appear only when both fail.
TEST(HostLookup, TavikEntryComesFromTheProgramsViewElseThe64BitView) {
    struct Row {
        const char* what;
        WindowsBits windows;
        std::optional<std::string> programView;  // UninstallString in each view
        std::optional<std::string> view64;
        std::optional<std::string> folder;  // nothing: MsgHostNotInstalled
    };
    // One byte more than the 256-byte buffer can take with its terminating null. The value exists
    // in the first view but cannot be read, and this must not stop the lookup from trying the
    // second.
    const std::string tooLong(256, 'x');
    const Row rows[] = {
        {"32-bit view only", WindowsBits::Bits64, "C:\\T32\\u.exe", std::nullopt, "C:\\T32\\"},
        {"64-bit view only", WindowsBits::Bits64, std::nullopt, "C:\\T64\\u.exe", "C:\\T64\\"},
        {"both: the program's own view wins", WindowsBits::Bits64, "C:\\T32\\u.exe",
         "C:\\T64\\u.exe", "C:\\T32\\"},
        {"unreadable in the 32-bit view", WindowsBits::Bits64, tooLong, "C:\\T64\\u.exe",
         "C:\\T64\\"},
        {"neither", WindowsBits::Bits64, std::nullopt, std::nullopt, std::nullopt},
        {"32-bit Windows: one view", WindowsBits::Bits32, std::nullopt, "C:\\T\\u.exe", "C:\\T\\"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        MemoryPlatform platform;
        platform.setWindowsBits(row.windows);
        if (row.programView) {
            platform.setRegistryText(RegistryRoot::LocalMachine, kHostUninstallKey,
                                     "UninstallString", *row.programView);
        }
        // The explicit Bits64 view keeps this value apart from the one above, which goes to the
        // program's own view. On 32-bit Windows there is just one view, so the last row's value is
        // found although only this call wrote it.
        if (row.view64) {
            platform.setRegistryText(RegistryRoot::LocalMachine, kHostUninstallKey,
                                     "UninstallString", *row.view64, true, RegistryView::Bits64);
        }
        if (!row.folder) platform.queueAnswer(Button::No);
        const HostFolderLookup lookup = findHostFolder(platform, english(platform));
        // Both sides are optionals, so a row that expects nothing compares equal to an empty
        // result and no dereference is needed.
        EXPECT_EQ(lookup.folder, row.folder);
        EXPECT_EQ(platform.messageBoxes().size(), row.folder ? 0u : 1u);
        // The size check above is an EXPECT and lets the test go on after a failure, so the list
        // is tested for being empty before its first box is read.
        if (!row.folder && !platform.messageBoxes().empty()) {
            EXPECT_EQ(platform.messageBoxes()[0].text, "Tavik is not installed.\rOnly extract?");
        }
    }
}

// The folder comes from DataDir under the current user's root. Blanks around it are dropped, the
// path is normalized, and one backslash is added unless it already ends in one. An empty string is
// the result for "no data folder", whether the value is missing, blank or not absolute.
TEST(HostLookup, DataFolderMustBeAbsoluteAndGetsOneTrailingDelimiter) {
    struct Row {
        std::optional<std::string> dataDir;
        std::string folder;
        CodePage codePage = CodePage::Western;
    };
    // The Japanese row ends in the byte 0x5C, but that byte is the second half of a character, so
    // a delimiter must still be added. A test of the last byte alone would leave the folder
    // without one, and a name joined to it would run into the folder's own name.
    const Row rows[] = {
        {"D:\\TavikData", "D:\\TavikData\\"},
        {"D:\\TavikData\\", "D:\\TavikData\\"},
        {"  D:\\TavikData  ", "D:\\TavikData\\"},
        {"D:/TavikData", "D:\\TavikData\\"},
        {"D:\\Users\\..\\TavikData", "D:\\TavikData\\"},
        {"D:\\", "D:\\"},
        {"\\\\server\\share", "\\\\server\\share\\"},
        {"D:\\\x95\x5C", "D:\\\x95\x5C\\", CodePage::Japanese},
        {std::nullopt, ""},
        // Not absolute: no data folder.
        {"", ""},
        {"   ", ""},
        {"TavikData", ""},
        {"..\\TavikData", ""},
        {"\\TavikData", ""},
        {"D:", ""},
        {"D:TavikData", ""},
        {"\\\\server", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE("DataDir [" + row.dataDir.value_or("(none)") + "]");
        MemoryPlatform platform(row.codePage);
        if (row.dataDir) {
            platform.setRegistryText(RegistryRoot::CurrentUser, kHostSettingsKey, "DataDir",
                                     *row.dataDir);
        }
        EXPECT_EQ(findDataFolder(platform), row.folder);
    }
}

// Tavik's settings as a program of the W forms writes them: a value the
// code page cannot hold is read with "?" in place of what it loses, never
// best-fitted onto another folder (C:\TavikData for C:\TavikDatą, which
// exists here), and is then as if absent.
TEST(HostLookup, ValuesTheCodePageCannotHoldAreAsIfAbsent) {
    // The registry texts are UTF-16, as a program of the W forms stores them, while the expected
    // folders are bytes of the row's code page. The conversion between the two is what these rows
    // exercise.
    struct Row {
        const char* what;
        CodePage codePage;
        std::u16string uninstallString;
        std::u16string dataDir;
        std::optional<std::string> hostFolder;  // nothing: MsgHostNotInstalled
        std::string dataFolder;
    };
    // U+00E5 exists in code page 1252 as 0xE5, so the first row survives whole. U+0141 and U+0105
    // do not exist there, so both folders of the second row are given up. In the third row U+017B
    // stands after the closing quote, outside the text the folder is taken from, so its loss does
    // no harm.
    const Row rows[] = {
        {"both held", CodePage::Western, u"\"C:\\Program Files\\Tavik\\unins000.exe\"",
         u"C:\\TavikDat\u00E5", "C:\\Program Files\\Tavik\\", "C:\\TavikDat\xE5\\"},
        {"a letter of another script", CodePage::Western,
         u"\"C:\\Program Files\\Tavik\u0141\\unins000.exe\"", u"C:\\TavikDat\u0105", std::nullopt,
         ""},
        {"only the arguments lose a letter", CodePage::Western,
         u"\"C:\\Tavik\\unins000.exe\" /LANG=\u017B", u"", "C:\\Tavik\\", ""},
        {"Hangul on a Japanese system", CodePage::Japanese,
         u"C:\\users\\\uAE40\uBBFC\uC218\\Tavik\\unins000.exe",
         u"C:\\users\\\uAE40\uBBFC\uC218\\TavikData", std::nullopt, ""},
        {"Japanese held", CodePage::Japanese, u"C:\\\u65E5\u672C\\unins000.exe",
         u"C:\\\u65E5\u672C", "C:\\\x93\xFA\x96\x7B\\", "C:\\\x93\xFA\x96\x7B\\"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        MemoryPlatform platform(row.codePage);
        platform.addFolder("C:\\TavikData\\PlugIns");
        platform.setRegistryText(RegistryRoot::LocalMachine, kHostUninstallKey, "UninstallString",
                                 row.uninstallString);
        // An empty text means the row has no DataDir at all, so nothing is written for it.
        if (!row.dataDir.empty()) {
            platform.setRegistryText(RegistryRoot::CurrentUser, kHostSettingsKey, "DataDir",
                                     row.dataDir);
        }
        if (!row.hostFolder) platform.queueAnswer(Button::No);
        EXPECT_EQ(findHostFolder(platform, english(platform)).folder, row.hostFolder);
        EXPECT_EQ(platform.messageBoxes().size(), row.hostFolder ? 0u : 1u);
        EXPECT_EQ(findDataFolder(platform), row.dataFolder);
    }
}

// A close request is followed by at most 200 polls, each a pause of 100 ms and then a look for the
// window. Once the window is gone, 50 more such pauses make up the five seconds. If it is still
// there after the last poll, the extra wait is left out and a second box reports the failure.
TEST(HostShutdown, PollsUntilTheWindowIsGoneThenWaitsFiveSeconds) {
    // The polls field counts the looks after the close request that still find the window, and
    // matters only for ClosesAfterPolls. With 30 of them the 31st look finds it gone, giving 31 +
    // 50 pauses; 199 is the largest value that still succeeds, at look 200.
    struct Row {
        const char* what;
        bool windowOpen;
        WindowBehaviour behaviour;
        unsigned polls;
        Button answer;
        bool proceed;
        std::size_t closeRequests;
        std::size_t pausesOf100;
        std::vector<std::string> texts;
    };
    const Row rows[] = {
        {"not running", false, WindowBehaviour::ClosesAtOnce, 0, Button::None, true, 0, 0, {}},
        {"closes at once",
         true,
         WindowBehaviour::ClosesAtOnce,
         0,
         Button::Yes,
         true,
         1,
         1 + 50,
         {"Tavik is still running\rQuit Tavik.exe?"}},
        {"closes after 30 polls",
         true,
         WindowBehaviour::ClosesAfterPolls,
         30,
         Button::Yes,
         true,
         1,
         31 + 50,
         {"Tavik is still running\rQuit Tavik.exe?"}},
        {"closes at the last poll",
         true,
         WindowBehaviour::ClosesAfterPolls,
         199,
         Button::Yes,
         true,
         1,
         200 + 50,
         {"Tavik is still running\rQuit Tavik.exe?"}},
        {"never closes",
         true,
         WindowBehaviour::NeverCloses,
         0,
         Button::Yes,
         false,
         1,
         200,
         {"Tavik is still running\rQuit Tavik.exe?", "Cannot quit Tavik.exe ... :-("}},
        {"user says No",
         true,
         WindowBehaviour::ClosesAtOnce,
         0,
         Button::No,
         false,
         0,
         0,
         {"Tavik is still running\rQuit Tavik.exe?"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        MemoryPlatform platform;
        if (row.windowOpen) platform.addWindow(kHostWindowClass, row.behaviour, row.polls);
        // A window of another class that never closes. If the search took it for the host, "not
        // running" would show a question and the rows that close would run through all 200 polls.
        platform.addWindow("SomeOtherFrame", WindowBehaviour::NeverCloses);
        // Button::None marks a row where no question is expected. A second text in the row means
        // the failure box follows, and that one needs its own Ok.
        if (row.answer != Button::None) platform.queueAnswer(row.answer);
        if (row.texts.size() == 2) platform.queueAnswer(Button::Ok);

        // A stop after MsgHostWontQuit is Tavik's; one after a No, the user's.
        const RunOutcome stop =
            row.texts.size() == 2 ? RunOutcome::HostWontQuit : RunOutcome::Declined;
        EXPECT_EQ(closeRunningHost(platform, english(platform)),
                  row.proceed ? RunOutcome::Done : stop);
        EXPECT_EQ(platform.closeRequests().size(), row.closeRequests);
        // Comparing whole vectors checks the number of pauses and the length of each one together:
        // "closes at once" needs exactly 51 entries of 100.
        EXPECT_EQ(platform.pauses(), std::vector<unsigned>(row.pausesOf100, 100));
        std::vector<std::string> texts;
        for (const auto& box : platform.messageBoxes()) texts.push_back(box.text);
        EXPECT_EQ(texts, row.texts);
        EXPECT_FALSE(platform.hadUnexpectedMessageBox());
    }
}

TEST(HostShutdown, TheFirstWaitComesBeforeTheFirstLook) {
    MemoryPlatform platform;
    // The wrapper counts the window searches, while the boxes, close requests and pauses are read
    // from the inner platform's events. The call under test must therefore go through the wrapper.
    LoggedPlatform logged(platform);
    platform.addWindow(kHostWindowClass, WindowBehaviour::ClosesAtOnce);
    platform.queueAnswer(Button::Yes);
    ASSERT_EQ(closeRunningHost(logged, english(logged)), RunOutcome::Done);
    // One look before the question, then a pause before the second look.
    const std::vector<Event>& events = platform.events();
    // Stops the test before the three indexed reads below if fewer events were recorded.
    ASSERT_GE(events.size(), 3u);
    EXPECT_EQ(events[0].kind, EventKind::MessageBox);
    EXPECT_EQ(events[1].kind, EventKind::CloseRequest);
    EXPECT_EQ(events[2].kind, EventKind::Pause);
    // The first search finds the window and leads to the question; the second, after one pause,
    // finds it gone. The count staying at two also shows that the five-second wait does not search
    // again.
    EXPECT_EQ(logged.log().count(Operation::FindWindow), 2u);
}

// The folder choice's decision table: which folders exist, where the
// plug-in's first file already is, the answer to the question if one comes.
TEST(FolderChoice, DecisionTable) {
    // These are the targets in a row's seventh column. The plain None there means no folder is
    // chosen, unlike Button::None in the fifth, which means no answer is queued.
    enum Target { None, Host, Data };
    struct Row {
        bool host, data, inHost, inData;
        Button answer;
        const char* message;  // first bytes of the box shown, or "" for none
        Target target;
        std::size_t filesReads;
    };
    // The question comes only when both folders exist and neither holds the file. A copy already
    // in one of them decides the target without a choice, and the host's copy wins when both have
    // one. With neither folder present nothing is tested, hence no reads.
    const Row rows[] = {
        {false, false, false, false, Button::None, "", None, 0},
        {true, false, true, false, Button::Ok, "\"My Plugin\" is already exists.", Host, 2},
        {true, false, false, false, Button::None, "", Host, 1},
        {false, true, false, true, Button::Ok, "\"My Plugin\" is already exists.", Data, 1},
        {false, true, false, false, Button::None, "", Data, 1},
        {true, true, true, false, Button::Ok, "\"My Plugin\" is already exists.", Host, 2},
        {true, true, true, true, Button::Ok, "\"My Plugin\" is already exists.", Host, 2},
        {true, true, false, true, Button::Ok, "\"My Plugin\" is already exists.", Data, 3},
        {true, true, false, false, Button::Yes, "Are you ready to install", Host, 2},
        {true, true, false, false, Button::No, "Are you ready to install", Data, 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message()
                     << "host " << row.host << " data " << row.data << " in host " << row.inHost
                     << " in data " << row.inData << " answer " << static_cast<int>(row.answer));
        MemoryPlatform platform;
        PluginWorld world(platform);
        world.withPlugin().withHost(row.host).withDataFolder(row.data);
        if (row.inHost) platform.addFile(std::string(kWorldHostPlugins) + "myplugin.dll", "old");
        if (row.inData) platform.addFile(std::string(kWorldDataPlugins) + "myplugin.dll", "old");
        if (row.answer != Button::None) platform.queueAnswer(row.answer);
        // Set-up above talks to the inner platform directly, so the log holds only the calls made
        // by the choice itself.
        LoggedPlatform logged(platform);

        const FolderChoice choice = chooseFor(logged);
        const std::optional<std::string>& target = choice.target;

        const std::string expected = row.target == Host   ? kWorldHostPlugins
                                     : row.target == Data ? kWorldDataPlugins
                                                          : "";
        EXPECT_EQ(target.value_or(""), expected);
        // Checked apart from the text, because value_or("") would let a target that is present but
        // empty pass for no target.
        EXPECT_EQ(target.has_value(), row.target != None);
        const std::string message(row.message);
        if (message.empty()) {
            EXPECT_TRUE(platform.messageBoxes().empty());
        } else {
            ASSERT_EQ(platform.messageBoxes().size(), 1u);
            // Only the opening bytes are compared, enough to tell the "already exists" box from
            // the folder question.
            EXPECT_EQ(platform.messageBoxes()[0].text.substr(0, message.size()), message);
        }
        EXPECT_FALSE(platform.hadUnexpectedMessageBox());
        // Each installed test reads Files key "0" afresh, with its pause.
        EXPECT_EQ(logged.log().count(Operation::ReadProfileString), row.filesReads);
        // One pause of 500 ms goes with each read, so the row with three reads waits 1.5 seconds
        // in all.
        EXPECT_EQ(platform.pauses(), std::vector<unsigned>(row.filesReads, 500));
        // The host's plug-in folder is reported in each row, even where it does not exist, so a
        // filled-in path is no sign that the folder can be used. For the data folder a separate
        // flag says so.
        EXPECT_EQ(choice.hostPluginFolder, kWorldHostPlugins);
        EXPECT_EQ(choice.dataPluginFolderUsable, row.data);
    }
}

TEST(FolderChoice, ChooseFolderNamesBothFolders) {
    MemoryPlatform platform;
    PluginWorld world(platform);
    world.withPlugin().withHost().withDataFolder();
    platform.queueAnswer(Button::Yes);
    // The returned choice is dropped on purpose, as only the box matters here. The Yes queued
    // above answers it.
    chooseFor(platform);
    ASSERT_EQ(platform.messageBoxes().size(), 1u);
    EXPECT_EQ(
        platform.messageBoxes()[0].text,
        "Are you ready to install under the Tavik\\PlugIns folder?\r"
        "\"Yes\" ... under the Tavik.exe installed folder - C:\\Program Files\\Tavik\\PlugIns\\\r"
        "\"No\" ... under the Data folder - C:\\Users\\me\\TavikData\\PlugIns\\");
    EXPECT_EQ(platform.messageBoxes()[0].kind, DialogKind::QuestionYesNo);
}

TEST(FolderChoice, DataSettingWithoutPluginFolderDoesNotCount) {
    MemoryPlatform platform;
    PluginWorld world(platform);
    // The false argument leaves the DataDir setting in place but without its PlugIns folder. The
    // path is still worked out and reported, yet marked unusable, so the host's folder is taken
    // with no question.
    world.withPlugin().withHost().withDataFolder(false);
    const FolderChoice choice = chooseFor(platform);
    EXPECT_EQ(choice.target.value_or(""), kWorldHostPlugins);
    EXPECT_TRUE(platform.messageBoxes().empty());
    EXPECT_EQ(choice.dataPluginFolder, kWorldDataPlugins);
    EXPECT_FALSE(choice.dataPluginFolderUsable);
}

TEST(FolderChoice, BlankFirstEntryIsNeverInstalled) {
    MemoryPlatform platform;
    PluginWorld world(platform);
    // The entry's value is blanks only and names no file. Joined to the folder it would give the
    // folder itself, and finding that must not count as finding the plug-in.
    world.withPlugin("[General]\r\nName=x\r\n[Files]\r\n0=   \r\n").withHost();
    DescriptionFile description(platform, kWorldDescription);
    EXPECT_FALSE(isInstalledIn(platform, description, kWorldHostPlugins));
}

// A first entry the copy engine refuses or that names no file is never
// installed, whatever its search or its path would find.
TEST(FolderChoice, FirstEntryThatNamesNoPlacedFileIsNeverInstalled) {
    // The wildcard rows would match myplugin.dll in a search. In ":..x\..\myplugin.dll" the ".."
    // cancels ":..x", so the normalized path would be the very file that is there, but the colon
    // rules it out. In "sub\..\..\tavik.exe" the first ".." cancels sub and the second climbs out
    // of the plug-in folder.
    const std::pair<const char*, bool> rows[] = {
        {"myplugin.dll", true},
        {"*.dll", false},
        {"myplugin.dl?", false},
        {":..x\\..\\myplugin.dll", false},
        {"..\\tavik.exe", false},
        {"sub\\..\\..\\tavik.exe", false},
        {".", false},
        {"CON", false},
    };
    for (const auto& [entry, installed] : rows) {
        SCOPED_TRACE(std::string("Files 0=") + entry);
        MemoryPlatform platform;
        PluginWorld world(platform);
        world.withPlugin(std::string("[General]\r\nName=x\r\n[Files]\r\n0=") + entry + "\r\n")
            .withHost();
        // The file is present for each row, so a false result comes from the entry itself and not
        // from a missing file; the first row shows that the same file is found when it is named
        // plainly.
        platform.addFile(std::string(kWorldHostPlugins) + "myplugin.dll", "old");
        DescriptionFile description(platform, kWorldDescription);
        EXPECT_EQ(isInstalledIn(platform, description, kWorldHostPlugins), installed);
    }
}

}  // namespace
}  // namespace setup
