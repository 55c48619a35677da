#pragma once

#include <QString>

#include "app/EntryRange.h"
#include "imagelib/GameImages.h"
#include "ops/CropEntries.h"

class QFileDialog;

namespace qv {

struct TEditorSession;

class TfrmMain;

// The tool-bar actions that edit or export the open library, and the
// buttons that open the other dialogs. Each runs on the GUI thread with
// the session busy for its length and does nothing while another one runs.
class TEditActions {
 public:
  explicit TEditActions(TfrmMain& main);

  // Wires the tool-bar buttons to the handlers below.
  // The file dialogs' titles and filters in the language shown.
  void RetranslateUi();
  void Connect();

  void ToolButtonCreateFileClick();            // "新建"
  void ToolButtonPassWordClick();              // "密码管理"
  void ToolButtonChangePassWordClick();        // "密码更改"
  void ToolButtonAddClick();                   // "导入": one picture
  void ToolButtonSaveBMPClick();               // "导出": one entry
  void ToolButtonAddManyClick();               // "批量导入"
  void ToolButtonSaveManyBMPClick();           // "批量导出"
  void ToolButtonXYClick();                    // "坐标"
  void ToolButtonDelClick();                   // "删除"
  void ToolButtonConvertDataClick();           // "数据转换"
  void RzToolButtonChangeImageSizeClick();     // "优化"
  void RzToolButtonChangeImageSizeAllClick();  // "优化所有"

  // Moves the sprite the preview shows by (dx, dy) pixels: its offset
  // changes through the same step as "坐标" and is written to the file at
  // once. Nothing is said when it works (it follows a drag or a key).
  void MoveOffset(int dx, int dy);

  QFileDialog* OPD1() const { return m_opd1; }
  QFileDialog* SaveDialog1() const { return m_saveDialog1; }
  QFileDialog* SaveDialog2() const { return m_saveDialog2; }

 private:
  // Steps 3 to 8 of the single import, once the file is chosen.
  void ImportPicture(const QString& fileName);
  bool LibraryReady() const;
  // Stores an entry's offset (SetPoint) and shows the entry with it; a
  // failure, or an entry that has no place for an offset in its file, is
  // said in a message. Returns whether the offset was stored.
  bool ApplyOffset(int entry, TPoint point);
  // Crops a range of entries (all of them for "优化所有") with the progress
  // bar under the preview and its stop button.
  TCropResult CropWithProgress(int first, int last, bool all);
  // The run of entries selected in the grid (more than one), or empty.
  TEntryRange GridSelection() const;

  TfrmMain& m_main;
  TEditorSession& m_session;
  QFileDialog* m_opd1;
  QFileDialog* m_saveDialog1;
  QFileDialog* m_saveDialog2;
  QString m_lastCreateName;
};

}  // namespace qv
