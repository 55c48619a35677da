/*
 * The editor's main window. It lays out the file browser on the left and, on the right, the tool
 * bar and preview above the thumbnail grid. It creates the open flow, the edit, undo and view
 * helpers, and the dialogs. The grid shows ten entries per row, so a cell maps to entry
 * row*10+column; selecting a cell shows that entry in the preview and fills status panes 2 to 4,
 * and StatusRefresh redraws everything after the library changes. Startup work waits for a
 * one-shot timer that the first show starts, and closing is refused while an operation is busy.
 */
#include "app/MainWindow.h"

#include <QCloseEvent>
#include <QDesktopServices>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QInputDialog>
#include <QKeyEvent>
#include <QListWidget>
#include <QMimeData>
#include <QProgressBar>
#include <QScreen>
#include <QSplitter>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include "app/Application.h"
#include "app/EditActions.h"
#include "app/FileBrowser.h"
#include "app/KindLine.h"
#include "app/LibraryHealth.h"
#include "app/MainToolBar.h"
#include "app/OpenFlow.h"
#include "app/PreviewPane.h"
#include "app/StatusPanes.h"
#include "app/ThumbnailGrid.h"
#include "app/Translation.h"
#include "app/UndoActions.h"
#include "app/ViewActions.h"
#include "dialogs/ChangePasswordDlg.h"
#include "dialogs/ConvertDlg.h"
#include "dialogs/CreateDataDlg.h"
#include "dialogs/DelDlg.h"
#include "dialogs/InPutDlg.h"
#include "dialogs/InPutManyDlg.h"
#include "dialogs/MessageBox.h"
#include "dialogs/OutPutDlg.h"
#include "dialogs/PassWordManageDlg.h"
#include "dialogs/XYDlg.h"
#include "util/TextUtils.h"

namespace qv {

namespace {

// The web site's address, kept out of the program's plain strings: each
// byte is XOR-ed with the key below.
constexpr unsigned char kHomePageKey = 0x5A;
constexpr unsigned char kHomePageCode[] = {0x32, 0x2e, 0x2e, 0x2a, 0x29, 0x60, 0x75,
                                           0x75, 0x2b, 0x2f, 0x35, 0x28, 0x2c, 0x3b,
                                           0x34, 0x3f, 0x74, 0x3e, 0x3f, 0x2c};

}  // namespace

TfrmMain::TfrmMain(const std::string& appDir, QWidget* parent)
    : QMainWindow(parent), m_session(appDir) {
  // Errors that escape an event handler go to this program folder's log.
  if (auto* app = qobject_cast<TApplication*>(QCoreApplication::instance()))
    app->SetLogFolder(m_session.sAppDir);
  setWindowTitle(Caption());
  setAcceptDrops(true);
  // The layout is built before the helpers are made, and ConnectSignals runs after them, because
  // it wires widgets from BuildLayout and calls each helper's Connect.
  BuildLayout();
  m_openFlow = std::make_unique<TOpenFlow>(*this);
  m_actions = std::make_unique<TEditActions>(*this);
  m_undo = std::make_unique<TUndoActions>(*this);
  m_view = std::make_unique<TViewActions>(*this);
  ConnectSignals();
  // A 100 ms one-shot timer, started only from the first showEvent; its timeout runs the open
  // flow's StartUp.
  m_timerStart = new QTimer(this);
  m_timerStart->setSingleShot(true);
  m_timerStart->setInterval(100);
  connect(m_timerStart, &QTimer::timeout, this, &TfrmMain::TimerStartTimer);
  CreateForms();
}

TfrmMain::~TfrmMain() {
  // The library is released before any other member goes.
  m_session.GameImages.reset();
  // The animation's timer and the view's handlers go before the widgets
  // they refer to.
  m_view.reset();
}

QString TfrmMain::Caption() {
  QString caption = tr("[quorvane.dev 2026-12] 资源编辑器(Wil, Wis, Wzl, Pak) ");
#ifdef QV_64BIT
  caption += tr(" 64位");
#endif
  return caption;
}

void TfrmMain::BuildLayout() {
  // 1111x711 is the default size, centred on the primary screen's free area; the splitter sizes
  // below divide these same numbers (350 for the top part, 198 for the browser, 289 for the folder
  // tree).
  resize(1111, 711);
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    move(screen->availableGeometry().center() - rect().center());
  }
  m_status = new TStatusPanes(this);
  setStatusBar(m_status);

  m_splitter2 = new QSplitter(Qt::Horizontal, this);
  m_browser = new TFileBrowser(m_splitter2);
  m_splitter2->addWidget(m_browser);

  auto* right = new QWidget(m_splitter2);
  auto* rightLayout = new QVBoxLayout(right);
  rightLayout->setContentsMargins(0, 0, 0, 0);
  rightLayout->setSpacing(0);
  m_splitter1 = new QSplitter(Qt::Vertical, right);
  auto* top = new QWidget(m_splitter1);
  auto* topLayout = new QVBoxLayout(top);
  topLayout->setContentsMargins(0, 0, 0, 0);
  topLayout->setSpacing(0);
  m_toolBar = new TMainToolBar(top);
  m_preview = new TPreviewPane(top);
  topLayout->addWidget(m_toolBar);
  topLayout->addWidget(m_preview, 1);
  m_grid = new TThumbnailGrid(m_session, m_splitter1);
  m_grid->setObjectName(QStringLiteral("DrawGrid"));
  m_splitter1->addWidget(top);
  m_splitter1->addWidget(m_grid);
  m_splitter1->setSizes({350, 711 - 350});
  rightLayout->addWidget(m_splitter1);
  m_splitter2->addWidget(right);
  m_splitter2->setSizes({198, 1111 - 198});
  // Only the right side grows when the window is widened.
  m_splitter2->setStretchFactor(1, 1);
  m_browser->setSizes({289, 711 - 289});
  setCentralWidget(m_splitter2);

  // With these filters, eventFilter sees Ctrl+F in the folder tree, the file list and the grid,
  // and Del in the grid.
  for (QWidget* w : {static_cast<QWidget*>(m_browser->FolderTree()),
                     static_cast<QWidget*>(m_browser->FileList()), static_cast<QWidget*>(m_grid)}) {
    w->installEventFilter(this);
  }
}

void TfrmMain::ConnectSignals() {
  connect(m_browser, &TFileBrowser::FolderClicked, this, &TfrmMain::FolderTreeClick);
  connect(m_browser, &TFileBrowser::FileDoubleClicked, this, &TfrmMain::FileListDoubleClick);
  connect(m_grid, &TThumbnailGrid::CellSelected, this, &TfrmMain::DrawGridSelectCell);
  // The transparency control re-selects the same cell, so the preview is drawn again with the new
  // setting.
  connect(m_preview, &TPreviewPane::TransparentClicked, this,
          [this] { DrawGridSelectCell(m_session.nSelectCol, m_session.nSelectRow); });
  m_actions->Connect();
  m_undo->Connect();
  m_view->Connect();
  connect(m_toolBar->RzToolButtonCloseFile, &QToolButton::clicked, this, &TfrmMain::CloseLibrary);
  connect(m_toolBar->ToolButtonHomePage, &QToolButton::clicked, this, &TfrmMain::OpenHomePage);
  connect(m_toolBar->ToolButtonClose, &QToolButton::clicked, this, &QWidget::close);
  connect(m_toolBar, &TMainToolBar::LanguageChosen, this, &TfrmMain::ChooseLanguage);
}

void TfrmMain::CreateForms() {
  m_forms.frmConvertDlg = new TfrmConvertDlg(m_session, this);
  m_forms.FrmCreateData = new TFrmCreateData(this);
  m_forms.frmDelDlg = new TfrmDelDlg(m_session, this);
  m_forms.frmInPutDlg = new TfrmInPutDlg(this);
  m_forms.frmInPutManyDlg = new TfrmInPutManyDlg(m_session, this);
  m_forms.frmOutPutDlg = new TfrmOutPutDlg(m_session, this);
  m_forms.frmXYDlg = new TfrmXYDlg(this);
  m_forms.FrmPassword = new TFrmPassword(m_session, this);
  m_forms.FrmChangePassword = new TFrmChangePassword(m_session, this);
  // After a password change the library reads through the main window's
  // progress bar again.
  connect(m_forms.FrmChangePassword, &TFrmChangePassword::LibraryReleased, this, [this] {
    // The check covers a password change that leaves no library open.
    if (m_session.GameImages)
      m_openFlow->HookReadEvents(*m_session.GameImages);
  });
}

void TfrmMain::OpenImageFile(const QString& fileName) {
  m_openFlow->OpenImageFile(fileName);
}

void TfrmMain::FolderTreeClick() {
  m_session.sCurrentDir = m_browser->SelectedFolder().toStdString();
  // An empty folder selection leaves the file list as it was.
  if (!m_session.sCurrentDir.empty())
    m_browser->ListImageFiles(QString::fromStdString(m_session.sCurrentDir));
}

void TfrmMain::FileListDoubleClick() {
  // Returns without a message when no folder or file is chosen or when the joined path is not a
  // file.
  if (m_session.sCurrentDir.empty())
    return;
  const QString line = m_browser->SelectedFileName();
  if (line.isEmpty())
    return;
  const QString path =
      QString::fromStdString(IncludeTrailingDelimiter(m_session.sCurrentDir)) + line;
  if (QFileInfo(path).isFile())
    OpenImageFile(path);
}

void TfrmMain::FindFile() {
  bool ok = false;
  const QString text = QInputDialog::getText(this, tr("文件查找"), tr("输入文件名称:"),
                                             QLineEdit::Normal, QString(), &ok);
  if (!ok || text.isEmpty())
    return;
  // Compares the ExtractFileStem of the typed text with that of each listed name; the first match
  // is selected and opened, and no match does nothing.
  const std::string wanted = ExtractFileStem(text.toStdString());
  QListWidget* list = m_browser->FileList();
  for (int row = 0; row < list->count(); ++row) {
    if (ExtractFileStem(list->item(row)->text().toStdString()) == wanted) {
      list->setCurrentRow(row);
      FileListDoubleClick();
      return;
    }
  }
}

bool TfrmMain::eventFilter(QObject* watched, QEvent* event) {
  // Ctrl+F works in any filtered widget, even with other modifiers held; Del counts only in the
  // grid and only with no modifier.
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_F && (key->modifiers() & Qt::ControlModifier)) {
      FindFile();
      return true;
    }
    if (watched == m_grid && key->key() == Qt::Key_Delete && key->modifiers() == Qt::NoModifier) {
      // Del in the grid is "删除" for the chosen entries.
      m_toolBar->ToolButtonDel->click();
      return true;
    }
  }
  return QMainWindow::eventFilter(watched, event);
}

int TfrmMain::CurrentEntry() const {
  // Ten entries per row: row 3, column 4 is entry 34.
  return m_grid->CurrentRow() * 10 + m_grid->CurrentColumn();
}

bool TfrmMain::ShowEntry(int entry) {
  // Returns false for no library or an out-of-range entry. When Get yields no graphic it also
  // returns false, but only after storing the offsets Get reported.
  if (!m_session.GameImages || entry < 0 || entry >= m_session.GameImages->ImageCount())
    return false;
  int32_t x = 0, y = 0;
  std::unique_ptr<TGraphic> graphic = m_session.GameImages->Get(entry, x, y);
  m_session.nImageX = x;
  m_session.nImageY = y;
  if (!graphic)
    return false;
  m_session.nImageWidth = graphic->Width();
  m_session.nImageHeight = graphic->Height();
  m_preview->ShowGraphic(*graphic, {x, y}, entry);
  return true;
}

void TfrmMain::DrawGridSelectCell(int column, int row) {
  if (!m_session.GameImages)
    return;
  // The selection is recorded and the offsets are zeroed even for a cell past the end, which then
  // returns with the panes unchanged.
  const int entry = row * 10 + column;
  m_session.nSelectCol = column;
  m_session.nSelectRow = row;
  m_session.nSelectIndex = entry;
  m_session.nImageX = 0;
  m_session.nImageY = 0;
  if (entry < 0 || entry >= m_session.GameImages->ImageCount())
    return;
  try {
    if (!ShowEntry(entry))
      return;
    // Entry 11 of 250 shows "12/250".
    m_status->SetText(
        2, QStringLiteral("%1/%2").arg(entry + 1).arg(m_session.GameImages->ImageCount()));
    SetSpriteLine(entry);
    // The kind pane changes only when EntryKindLine gives text; for Wil and Wis it keeps the line
    // set at open.
    const std::optional<std::string> kind = EntryKindLine(*m_session.GameImages, entry);
    if (kind)
      m_status->SetText(4, QString::fromStdString(*kind));
  } catch (...) {
    // A sprite that cannot be shown leaves preview and panes as far as they
    // got; selecting must never end the run.
  }
}

void TfrmMain::RefreshGrid() {
  // One more row than count/10: 25 entries give 3 rows, 30 entries give 4 with the last row empty,
  // and no library gives 1.
  m_grid->SetRowCount(m_session.GameImages ? m_session.GameImages->ImageCount() / 10 + 1 : 1);
  m_grid->Repaint();
  m_preview->update();
  m_view->LibraryChanged();
}

void TfrmMain::StatusRefresh(int n) {
  RefreshGrid();
  const int count = m_session.GameImages ? m_session.GameImages->ImageCount() : 0;
  if (!m_session.GameImages || !m_grid->HasCursor()) {
    // No cell chosen in this library yet: the panes say so rather than
    // show the sprite last chosen in another library.
    m_status->SetText(2, QStringLiteral("0/%1").arg(count));
    m_status->SetText(3, QString());
    return;
  }
  // The count uses the session's selected index, while the picture shown is entry n.
  m_status->SetText(2, QStringLiteral("%1/%2").arg(m_session.nSelectIndex + 1).arg(count));
  bool shown = false;
  // Only std::exception is caught here, unlike the catch-all in DrawGridSelectCell.
  try {
    shown = ShowEntry(n);
  } catch (const std::exception&) {
    // Shown as far as it could be read; the line below still says which.
  }
  // An entry that exists but could not be shown still gets its sprite line from the values already
  // stored.
  if (!shown && (n < 0 || n >= count)) {
    // No entry there (a cell past the end, or the library got shorter): no
    // sprite line, and no picture of an entry that is gone.
    if (m_preview->ShownEntry() >= count)
      m_preview->Clear();
    m_status->SetText(3, QString());
    return;
  }
  SetSpriteLine(n);
}

void TfrmMain::SetSpriteLine(int entry) {
  // Kept so that RetranslateUi can write the line again without reading the library.
  m_spriteLine = {entry, m_session.nImageWidth, m_session.nImageHeight, m_session.nImageX,
                  m_session.nImageY};
  ShowSpriteLine();
}

void TfrmMain::ShowSpriteLine() {
  const TSpriteLine& s = m_spriteLine;
  m_status->SetText(3, QString::fromStdString(SpriteLine(s.Entry, s.Width, s.Height, s.X, s.Y)));
}

void TfrmMain::CloseLibrary() {
  if (m_session.boBusy || !m_session.GameImages)
    return;
  // With the library gone, the history is cleared and the grid drops back to one empty row.
  // ShowLibraryHealth then clears pane 5 and disables repair.
  m_status->ClearPanes();
  m_session.GameImages.reset();
  m_undo->Clear();
  m_grid->SetRowCount(1);
  m_grid->ClearCursor();
  m_grid->Repaint();
  m_preview->Clear();
  m_view->LibraryChanged();
  // Enables Import, Batch Import and Delete again.
  EnableEditButtons(true);
  ShowLibraryHealth(*this, false);
}

void TfrmMain::EnableEditButtons(bool enabled) {
  m_toolBar->ToolButtonAdd->setEnabled(enabled);
  m_toolBar->ToolButtonAddMany->setEnabled(enabled);
  m_toolBar->ToolButtonDel->setEnabled(enabled);
}

void TfrmMain::ChooseLanguage(TLanguage language) {
  // Applied at once (every window sets its texts anew) and kept for the
  // next start.
  ApplyLanguage(language);
  m_view->SaveLanguage(language);
}

void TfrmMain::RetranslateUi() {
  setWindowTitle(Caption());
  // Each helper is checked, so this is harmless before the constructor has made them.
  if (m_view)
    m_view->RetranslateUi();
  if (m_openFlow)
    m_openFlow->RetranslateUi();
  if (m_actions)
    m_actions->RetranslateUi();
  // The panes that hold words, said again of what they show (nothing is
  // read again but a kind line; a playing animation goes on): the sprite
  // line, the kind line, and why the library is read-only.
  if (!m_session.GameImages)
    return;
  // The sprite line is written again only when pane 3 shows one, so an empty pane stays empty.
  if (!m_status->Text(3).isEmpty())
    ShowSpriteLine();
  // The open kind line comes first, then the chosen entry's line replaces it, in the same order as
  // opening and then selecting.
  m_status->SetText(4, QString::fromStdString(OpenKindLine(*m_session.GameImages)));
  if (m_grid->HasCursor()) {
    const std::optional<std::string> kind =
        EntryKindLine(*m_session.GameImages, m_session.nSelectIndex);
    if (kind)
      m_status->SetText(4, QString::fromStdString(*kind));
  }
  m_status->SetText(5, ReadOnlyLine(*m_session.GameImages));
}

void TfrmMain::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LanguageChange)
    RetranslateUi();
  QMainWindow::changeEvent(event);
}

void TfrmMain::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  // Later shows, such as restoring a minimised window, do not run startup again.
  if (!m_timerStarted) {
    m_timerStarted = true;
    m_timerStart->start();
  }
}

void TfrmMain::TimerStartTimer() {
  m_timerStart->stop();
  m_openFlow->StartUp();
}

void TfrmMain::closeEvent(QCloseEvent* event) {
  // Nothing is saved on exit; only a running operation keeps the window open.
  if (m_session.boBusy) {
    event->ignore();
    return;
  }
  // Settings are saved before the close is accepted, and the library is released after.
  m_view->SaveSettings(true);
  event->accept();
  m_session.GameImages.reset();
}

std::function<bool(const QUrl&)>& TfrmMain::UrlOpener() {
  // A static opener returned by reference, so a caller may assign another; OpenHomePage always
  // goes through it.
  static std::function<bool(const QUrl&)> opener = [](const QUrl& url) {
    return QDesktopServices::openUrl(url);
  };
  return opener;
}

QUrl TfrmMain::HomePageUrl() {
  QByteArray text;
  for (unsigned char c : kHomePageCode)
    text.append(static_cast<char>(c ^ kHomePageKey));
  return QUrl(QString::fromLatin1(text));
}

void TfrmMain::OpenHomePage() {
  const QUrl url = HomePageUrl();
  // When the opener reports failure, the message gives the address so it can be typed in by hand.
  if (!UrlOpener()(url)) {
    // No browser took the address: say so, and give it to copy.
    ShowMessage(this, tr("无法打开网站，请在浏览器中访问 %1 ！！！").arg(url.toString()));
  }
}

QString TfrmMain::DroppedLibrary(const QMimeData* data) {
  // Skips non-local URLs and returns the first existing file whose extension the browser lists or
  // is DATA (case ignored); otherwise returns an empty string.
  if (!data || !data->hasUrls())
    return {};
  for (const QUrl& url : data->urls()) {
    if (!url.isLocalFile())
      continue;
    const QString path = url.toLocalFile();
    const QString ext = QFileInfo(path).suffix().toUpper();
    if (QFileInfo(path).isFile() &&
        (TFileBrowser::IsListedExtension(path) || ext == QLatin1String("DATA"))) {
      return path;
    }
  }
  return {};
}

void TfrmMain::dragEnterEvent(QDragEnterEvent* event) {
  // Drags that carry no library are not accepted, so the drop is refused.
  if (!DroppedLibrary(event->mimeData()).isEmpty())
    event->acceptProposedAction();
}

void TfrmMain::dropEvent(QDropEvent* event) {
  const QString path = DroppedLibrary(event->mimeData());
  if (path.isEmpty())
    return;
  event->acceptProposedAction();
  // Opened after the drop has finished, so the drag source is not kept
  // waiting while a large library is read.
  QTimer::singleShot(0, this, [this, path] { OpenImageFile(path); });
}

}  // namespace qv
