#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <deque>
#include <functional>

class QFileDialog;
class QWidget;

namespace qv::test {

// Types a full path into a file dialog as a user would.
void TypeFileName(QFileDialog* dialog, const QString& path);

// Answers the modal windows a test action opens: each expected window gets
// a handler, run in order on the next modal widget that appears. Message
// boxes can simply be acknowledged, their texts collected.
class TModalDriver : public QObject {
  Q_OBJECT
 public:
  using THandler = std::function<void(QWidget* modal)>;

  TModalDriver();
  ~TModalDriver() override;

  // The next modal window goes to handler.
  void Expect(THandler handler);
  // The next modal window is a message box: its text is recorded (its
  // details into *details when asked for) and it is closed with OK.
  void ExpectMessage(QString* details = nullptr);
  // The next modal window is an input box: text is typed and it is accepted
  // (or cancelled when cancel is set).
  void ExpectInput(const QString& text, bool cancel = false);
  // The next modal window is a file dialog: the path is chosen and accepted
  // (or cancelled).
  void ExpectFile(const QString& path, bool cancel = false);

  bool Done() const { return m_handlers.empty(); }
  int Pending() const { return static_cast<int>(m_handlers.size()); }
  // Texts of the message boxes seen so far.
  const QStringList& Messages() const { return m_messages; }
  // The titles of the modal windows handled so far.
  const QStringList& Titles() const { return m_titles; }
  void Clear();

 private:
  void Poll();

  std::deque<THandler> m_handlers;
  QPointer<QWidget> m_last;
  QElapsedTimer m_since;  // how long the current window has waited unanswered
  QStringList m_messages;
  QStringList m_titles;
};

}  // namespace qv::test
