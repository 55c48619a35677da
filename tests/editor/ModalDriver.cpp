#include "ModalDriver.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

namespace qv::test {

TModalDriver::TModalDriver() {
  QTimer::singleShot(15, this, &TModalDriver::Poll);
}

TModalDriver::~TModalDriver() = default;

void TModalDriver::Expect(THandler handler) {
  m_handlers.push_back(std::move(handler));
}

void TModalDriver::Clear() {
  m_handlers.clear();
  m_messages.clear();
  m_titles.clear();
}

void TModalDriver::ExpectMessage(QString* details) {
  Expect([this, details](QWidget* w) {
    auto* box = qobject_cast<QMessageBox*>(w);
    if (!box) {
      m_messages << QStringLiteral("<not a message box: %1>").arg(w->windowTitle());
      w->close();
      return;
    }
    m_messages << box->text();
    if (details)
      *details = box->detailedText();
    box->button(QMessageBox::Ok) ? box->button(QMessageBox::Ok)->click() : box->accept();
  });
}

void TModalDriver::ExpectInput(const QString& text, bool cancel) {
  Expect([text, cancel](QWidget* w) {
    auto* input = qobject_cast<QInputDialog*>(w);
    if (!input) {
      w->close();
      return;
    }
    if (cancel) {
      input->reject();
      return;
    }
    input->setTextValue(text);
    input->accept();
  });
}

void TypeFileName(QFileDialog* dialog, const QString& path) {
  // The dialog reads its folder in the background; typing the whole path
  // does not depend on that having happened.
  dialog->selectFile(path);
  if (auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) {
    edit->setText(path);
  }
}

void TModalDriver::ExpectFile(const QString& path, bool cancel) {
  Expect([path, cancel](QWidget* w) {
    auto* dialog = qobject_cast<QFileDialog*>(w);
    if (!dialog) {
      w->close();
      return;
    }
    if (cancel) {
      dialog->reject();
      return;
    }
    TypeFileName(dialog, path);
    QMetaObject::invokeMethod(dialog, "accept");
  });
}

void TModalDriver::Poll() {
  // The next look is booked first: a handler that opens another modal
  // window runs a nested event loop, in which that look must still happen
  // (a repeating timer does not fire again while its own slot runs).
  QTimer::singleShot(15, this, &TModalDriver::Poll);
  QWidget* modal = QApplication::activeModalWidget();
  if (modal == nullptr || !modal->isVisible()) {
    m_last = nullptr;
    m_since.invalidate();
    return;
  }
  if (modal == m_last || m_handlers.empty()) {
    // A window nobody answers would hang the test: after a while it is
    // closed, and the test sees a note among the messages.
    if (!m_since.isValid())
      m_since.start();
    if (m_since.elapsed() > 10000) {
      m_messages << QStringLiteral("<unanswered: %1>").arg(modal->windowTitle());
      m_since.invalidate();
      if (auto* dialog = qobject_cast<QDialog*>(modal)) {
        QMetaObject::invokeMethod(dialog, "reject");
      } else {
        modal->close();
      }
    }
    return;
  }
  m_since.invalidate();
  m_last = modal;
  THandler handler = std::move(m_handlers.front());
  m_handlers.pop_front();
  m_titles << modal->windowTitle();
  handler(modal);
}

}  // namespace qv::test
