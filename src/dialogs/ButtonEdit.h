#pragma once

#include <QWidget>

class QLineEdit;
class QToolButton;

namespace qv {

// A line edit with a browse button at its right end.
class TButtonEdit : public QWidget {
  Q_OBJECT
 public:
  explicit TButtonEdit(QWidget* parent = nullptr);

  QString Text() const;
  void SetText(const QString& text);
  QLineEdit* Edit() const { return m_edit; }
  QToolButton* Button() const { return m_button; }

 signals:
  void ButtonClicked();

 private:
  QLineEdit* m_edit;
  QToolButton* m_button;
};

}  // namespace qv
