#pragma once
// A cursor theme whose arrows are fully transparent. Under sway the cursor
// is part of what grim reads, so a desktop whose compositor and clients use
// this theme gives pictures without it, as X's window grabs are.

#include <string>

namespace qw::test {

inline constexpr const char* kBlankCursorTheme = "qw-blank";

// Writes the theme under `folder` (folder/qw-blank/cursors/...), for
// XCURSOR_PATH=folder XCURSOR_THEME=qw-blank; throws std::runtime_error when
// it cannot.
void writeBlankCursorTheme(const std::string& folder);

}  // namespace qw::test
