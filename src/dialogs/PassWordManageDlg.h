#pragma once

#include <QDialog>

class QFileDialog;
class QLabel;
class QPushButton;
class QTableWidget;

namespace qv {

struct TEditorSession;

// "Pak补丁密码管理": the Pak password list as an editable grid ("序号",
// "文件", "密码"). "增加" adds a row for a chosen Pak file, "清空" empties the
// list, "导入" replaces it by a text file, "保存" takes the grid's rows as the
// new list, writes Pak.txt and closes.
class TFrmPassword : public QDialog {
  Q_OBJECT
 public:
  TFrmPassword(TEditorSession& session, QWidget* parent);

  // Refreshes the grid from the list and shows the dialog modally.
  void Open();
  // Fills the grid from the live list: one row per entry after the heading.
  void RefStringGrid();

  QTableWidget* StringGridPak;
  QPushButton* ButtonPasswordAdd;
  QPushButton* ButtonPasswordClear;
  QPushButton* ButtonPasswordLoadFile;
  QPushButton* ButtonPasswordOK;
  QLabel* LabelHint;
  QFileDialog* OpenDialog;

 private:
  TEditorSession& m_session;
  void ButtonPasswordAddClick();
  void ButtonPasswordClearClick();
  void ButtonPasswordLoadFileClick();
  void ButtonPasswordOKClick();
  QString Cell(int row, int column) const;
  void SetCell(int row, int column, const QString& text);

 protected:
  void changeEvent(QEvent* event) override;

 private:
  // Sets every caption, label and tooltip in the language shown.
  void RetranslateUi();
};

}  // namespace qv
