#pragma once

#include <QString>

namespace qv {

class TGameImages;

class TfrmMain;

// How far the open library may be changed, shown and enforced in the
// editor: a damaged library (its index missing, cut short or disagreeing
// with its data file) and one that may not be written are shown for
// viewing only; every action that would change them is refused with the
// reason; a damaged Wil or Wzl index is offered the repair action.

// The fifth status pane shows why the open library is read-only and the
// repair button is enabled for a damaged index; just after an open a
// damaged library also says so in a message. With no library open both
// are cleared.
void ShowLibraryHealth(TfrmMain& main, bool justOpened);
// The fifth pane's text: "只读: " and the reason, or empty.
QString ReadOnlyLine(const TGameImages& library);

// For an action about to change the open library: when it may only be
// viewed, says why in a message and returns true (the action then does
// nothing).
bool RefuseReadOnlyEdit(TfrmMain& main);

// "修复": rebuilds the index of the open damaged library from its data file
// (the old index is kept as a backup), shows the library again and tells
// what was found.
void RepairOpenLibrary(TfrmMain& main);

}  // namespace qv
