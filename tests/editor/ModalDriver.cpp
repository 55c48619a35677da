#include "ModalDriver.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

namespace qv::testing {

TModalDriver::TModalDriver() {
  m_timer.setInterval(15);
  connect(&m_timer, &QTimer::timeout, this, &TModalDriver::Poll);
  m_timer.start();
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

void TModalDriver::ExpectMessage() {
  Expect([this](QWidget* w) {
    auto* box = qobject_cast<QMessageBox*>(w);
    if (!box) {
      m_messages << QStringLiteral("<not a message box: %1>").arg(w->windowTitle());
      w->close();
      return;
    }
    m_messages << box->text();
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
    dialog->selectFile(path);
    QMetaObject::invokeMethod(dialog, "accept");
  });
}

void TModalDriver::Poll() {
  QWidget* modal = QApplication::activeModalWidget();
  if (modal == nullptr || !modal->isVisible()) {
    m_last = nullptr;
    return;
  }
  if (modal == m_last || m_handlers.empty())
    return;
  m_last = modal;
  THandler handler = std::move(m_handlers.front());
  m_handlers.pop_front();
  m_titles << modal->windowTitle();
  handler(modal);
}

}  // namespace qv::testing
