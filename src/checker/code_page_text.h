// Conversions between the ANSI code pages setup.exe's users run in and the
// UTF-8 a terminal shows, for the checker and the dry run, and the tests of
// what UTF-8 is.
//
// Only the two code pages the in-memory platform knows: 1252 (English and
// other Western systems) and 932 (Japanese). Nothing here reads a file.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "memory/ansi_text.h"

namespace setup {

// The bytes of the code page as UTF-8; nothing when they are no valid text
// there.
std::optional<std::string> toUtf8(const std::string& bytes, CodePage codePage);
// The UTF-8 text as bytes of the code page; nothing when some character has
// no form there.
std::optional<std::string> fromUtf8(const std::string& text, CodePage codePage);
// The bytes as UTF-8 for showing them, undecodable bytes as \xNN.
std::string displayUtf8(const std::string& bytes, CodePage codePage);

// The UTF-8 text safe to print on a terminal: control characters (C0 but,
// with keepLineEnds, LF and tab; DEL; C1) as \xNN of their code, and bytes
// that are no UTF-8 as \xNN of the byte, so that no package can move the
// cursor, retitle or clear the terminal, or split an output line or its
// fields.
std::string terminalSafe(const std::string& text, bool keepLineEnds = false);

// The length of the valid UTF-8 sequence at i (1 to 4), or 0 when the byte
// there starts none.
std::size_t utf8SequenceAt(const std::string& text, std::size_t i);

// The text holds bytes above 127 and all of it is valid UTF-8.
bool isNonAsciiUtf8(const std::string& bytes);
// The text holds bytes above 127.
bool hasNonAscii(std::string_view bytes);

}  // namespace setup
