// What the file-level tests read back from MemoryPlatform after a run: the
// DelFiles records of a description file, the changes of one kind, and the
// one box a failing step shows.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "memory/memory_platform.h"
#include "messages/messages.h"

namespace setup {

// Every DelFiles key from "0" to "19" that the file holds, as "key=value".
inline std::vector<std::string> delFiles(const MemoryPlatform& platform, const std::string& path) {
    std::vector<std::string> found;
    for (unsigned key = 0; key < 20; ++key) {
        const auto value = platform.profileValue(path, "DelFiles", std::to_string(key));
        if (value) found.push_back(std::to_string(key) + "=" + *value);
    }
    return found;
}

// Paths of the changes of one kind, in order, leaving out those of the file `except`.
inline std::vector<std::string> changed(const MemoryPlatform& platform, ChangeKind kind,
                                        const std::string& except) {
    std::vector<std::string> out;
    for (const Change& change : platform.changes()) {
        if (change.kind == kind && !platform.samePath(change.path, except)) {
            out.push_back(change.path);
        }
    }
    return out;
}

// The only box shown is the catalogue's message for the id and value, with
// its caption, kind and the code page of every piece.
inline void expectOnlyBox(const MemoryPlatform& platform, MessageId id, bool japanese,
                          const std::string& value) {
    ASSERT_EQ(platform.messageBoxes().size(), 1u);
    const MessageBoxRecord& box = platform.messageBoxes()[0];
    const std::string values[] = {value};
    const Message expected = buildMessage(id, japanese, values);
    std::string text;
    for (const TextPiece& piece : expected.text) text += piece.bytes;
    EXPECT_EQ(box.caption, expected.caption);
    EXPECT_EQ(box.text, text);
    EXPECT_EQ(box.kind, expected.kind);
    ASSERT_EQ(box.pieces.size(), expected.text.size());
    for (std::size_t i = 0; i < box.pieces.size(); ++i) {
        EXPECT_EQ(box.pieces[i].codePage, expected.text[i].codePage) << "piece " << i;
    }
    EXPECT_NE(box.text.find(value), std::string::npos) << "the value is in the text";
}

}  // namespace setup
