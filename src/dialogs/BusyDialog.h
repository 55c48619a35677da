#pragma once

#include <QDialog>

#include "session/EditorSession.h"

namespace qv {

// A dialog that cannot be closed (Esc, Cancel or the window's close box)
// while a run holds the program busy, so a long operation is never cut off
// half way by closing its window. The busy flag is the editor session's.
class TBusyDialog : public QDialog {
  Q_OBJECT

 public:
  TBusyDialog(TEditorSession& session, QWidget* parent) : QDialog(parent), m_session(session) {}

 public slots:
  void reject() override;

 protected:
  void closeEvent(QCloseEvent* event) override;

  TEditorSession& m_session;
};

}  // namespace qv
