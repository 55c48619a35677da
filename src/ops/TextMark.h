#pragma once

// Marks a sentence that the editor shows in the user's language. Here it is
// the plain literal (the operations know nothing of languages); the
// editor's translation tools collect it under its context (a literal, as
// those tools read it), and the editor looks the text up there when it
// shows it.
#define QV_TRANSLATE_NOOP(context, text) text

namespace qv {

// The context of every sentence an operation hands to the editor.
inline constexpr char kResultContext[] = "ResultTexts";

}  // namespace qv
