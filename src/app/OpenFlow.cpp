#include "app/OpenFlow.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QListWidget>
#include <QMenu>
#include <QProgressBar>
#include <QToolButton>

#include "app/FileBrowser.h"
#include "app/KindLine.h"
#include "app/LibraryHealth.h"
#include "app/MainToolBar.h"
#include "app/MainWindow.h"
#include "app/PreviewPane.h"
#include "app/StatusPanes.h"
#include "app/ThumbnailGrid.h"
#include "app/UndoActions.h"
#include "app/ViewActions.h"
#include "dialogs/MessageBox.h"
#include "dialogs/ResultText.h"
#include "ops/DemoSet.h"
#include "ops/ErrorLog.h"
#include "ops/LibraryOpen.h"
#include "ops/PakPasswords.h"
#include "ops/RecentFiles.h"
#include "session/BusyGuard.h"

namespace qv {

TOpenFlow::TOpenFlow(TfrmMain& main)
    : m_main(main),
      m_session(main.Session()),
      m_recent(std::make_unique<TRecentFiles>(m_session.sAppDir)),
      m_openDialog(new QFileDialog(&main)) {
  m_openDialog->setOption(QFileDialog::DontUseNativeDialog, true);
  m_openDialog->setFileMode(QFileDialog::ExistingFile);
  m_openDialog->setAcceptMode(QFileDialog::AcceptOpen);
  RetranslateUi();
  m_demoFolder = QString::fromStdString(DefaultDemoFolder());
  QObject::connect(main.ToolBar()->ToolButtonOpenFile, &QToolButton::clicked, &main,
                   [this] { ToolButtonOpenFileClick(); });
}

TOpenFlow::~TOpenFlow() = default;

void TOpenFlow::RetranslateUi() {
  m_openDialog->setNameFilter(QCoreApplication::translate(
      "qv::TOpenFlow", "游戏资源(*.Wil *.Wis *.Wzl *.Pak *.Data *.wil *.wis *.wzl *.pak *.data)"));
}

void TOpenFlow::ToolButtonOpenFileClick() {
  if (m_session.boBusy)
    return;
  if (m_openDialog->exec() != QDialog::Accepted)
    return;
  const QStringList files = m_openDialog->selectedFiles();
  if (!files.isEmpty() && !files.first().isEmpty())
    OpenImageFile(files.first());
}

void TOpenFlow::RebuildRecentMenu() {
  QMenu* menu = m_main.ToolBar()->PopupMenuDown();
  menu->clear();
  for (const std::string& file : m_recent->Files()) {
    const QString path = QString::fromStdString(file);
    QAction* item = menu->addAction(path);
    // A path may hold "&": keep it literal rather than an accelerator.
    item->setText(QString(path).replace(QLatin1Char('&'), QStringLiteral("&&")));
    item->setToolTip(path);
    item->setData(path);
    QObject::connect(item, &QAction::triggered, &m_main, [this, path] { OpenImageFile(path); });
  }
  m_main.ToolBar()->AppendLanguageMenu();
}

void TOpenFlow::AddRecentFile(const QString& fileName) {
  // A failure to write Config.ini is not the user's concern.
  m_recent->Add(fileName.toStdString());
  RebuildRecentMenu();
}

void TOpenFlow::StartUp() {
  m_recent->Load();
  RebuildRecentMenu();
  try {
    LoadPakPasswords(m_session.PakPasswords);
  } catch (const std::exception& error) {
    WriteLog(m_session.sAppDir, error.what(), true);
  }
  TFileBrowser* browser = m_main.Browser();
  if (!m_recent->Files().empty()) {
    const QFileInfo last(QString::fromStdString(m_recent->Files().front()));
    if (browser->SelectFolder(last.absolutePath())) {
      m_session.sCurrentDir = browser->SelectedFolder().toStdString();
      browser->ListImageFiles(QString::fromStdString(m_session.sCurrentDir));
      browser->SelectFileName(last.fileName());
    }
  } else if (!m_demoFolder.isEmpty()) {
    // A first start: show the demo libraries so there is something to open,
    // writing them to the user's data folder when they are not there yet.
    const std::string folder = m_demoFolder.toStdString();
    if (!HasDemoSet(folder)) {
      const TDemoResult demo = WriteDemoSet(folder);
      if (!demo.Ok)
        WriteLog(m_session.sAppDir, "cannot write the demo libraries: " + demo.Error, true);
    }
    if (browser->SelectFolder(m_demoFolder)) {
      m_session.sCurrentDir = browser->SelectedFolder().toStdString();
      browser->ListImageFiles(QString::fromStdString(m_session.sCurrentDir));
    }
  }
}

void TOpenFlow::HookReadEvents(TGameImages& library) {
  library.OnBeginRead = [this](TGameImages& sender) { DoBeginRead(sender.ImageCount()); };
  library.OnRead = [this](TGameImages&) { DoRead(); };
  library.OnEndRead = [this](TGameImages&) { DoEndRead(); };
}

void TOpenFlow::DoBeginRead(int total) {
  QProgressBar* bar = m_main.Preview()->ProgressBar();
  bar->setRange(0, total);
  bar->setValue(0);
  bar->show();
  m_main.Browser()->FileList()->setEnabled(false);
  m_main.ToolBar()->ToolButtonOpenFile->setEnabled(false);
  QCoreApplication::processEvents();
}

void TOpenFlow::DoRead() {
  QProgressBar* bar = m_main.Preview()->ProgressBar();
  if (bar->value() < bar->maximum())
    bar->setValue(bar->value() + 1);
  QCoreApplication::processEvents();
}

void TOpenFlow::DoEndRead() {
  m_main.Preview()->ProgressBar()->hide();
  m_main.Browser()->FileList()->setEnabled(true);
  m_main.ToolBar()->ToolButtonOpenFile->setEnabled(true);
}

bool TOpenFlow::AskPassword(QString& password) {
  bool ok = false;
  const QString text = QInputDialog::getText(
      &m_main, QCoreApplication::translate("qv::TOpenFlow", "输入密码"),
      QCoreApplication::translate("qv::TOpenFlow", "输入密码:"), QLineEdit::Normal, password, &ok);
  if (!ok)
    return false;
  password = text;
  return true;
}

TPasswordSource TOpenFlow::PasswordPrompt(const QString& fileName) {
  return [this, fileName](const std::optional<std::string>& refused) -> std::optional<std::string> {
    QString password;
    if (!refused) {
      // The list's password for the file's name, else the prompt, whose empty
      // answer means the default password.
      password =
          QString::fromStdString(GetPakPassword(m_session.PakPasswords, fileName.toStdString()));
      if (!password.isEmpty())
        return password.toStdString();
      if (!AskPassword(password))
        return std::nullopt;
      return password.isEmpty() ? std::string(kDefaultPakPassword) : password.toStdString();
    }
    // Later prompts show the password just tried; an empty answer is tried
    // as it is.
    password = QString::fromStdString(*refused);
    if (!AskPassword(password))
      return std::nullopt;
    return password.toStdString();
  };
}

void TOpenFlow::OpenImageFile(const QString& fileName) {
  if (m_session.boBusy)
    return;
  TBusyGuard busy(m_session);
  if (!QFileInfo(fileName).isFile())
    return;
  TStatusPanes* status = m_main.Status();
  // The history belongs to the library it was made on.
  m_main.Undo().Clear();
  if (m_session.GameImages) {
    status->ClearPanes();
    m_session.GameImages.reset();
    m_main.Grid()->SetRowCount(1);
    m_main.Grid()->Repaint();
    m_main.Preview()->Clear();
    m_main.View().LibraryChanged();
  }
  ShowLibraryHealth(m_main, false);
  // A new library starts with no cell chosen: the first click on any cell,
  // the one the cursor stood on before included, shows its sprite.
  m_main.Grid()->ClearCursor();
  AddRecentFile(fileName);
  // However the open ends (a refused password, a reader that fails between
  // its read events, a kind that fires none), the progress bar goes away and
  // the file list and the open button work again.
  struct TEndRead {
    TOpenFlow& Flow;
    ~TEndRead() { Flow.DoEndRead(); }
  } endRead{*this};
  TOpenRequest request;
  request.Path = fileName.toStdString();
  request.Password = PasswordPrompt(fileName);
  request.BeforeRead = [this](TGameImages& library) {
    QProgressBar* bar = m_main.Preview()->ProgressBar();
    bar->setRange(0, 0);
    bar->setValue(0);
    bar->show();
    QCoreApplication::processEvents();
    HookReadEvents(library);
  };
  TOpenResult opened = OpenLibrary(request);
  if (!opened) {
    // The password source gives up only when the user closes the prompt:
    // that ends the open silently. Any other failure is said, with its
    // reason, and logged.
    if (opened.Failure != TOpenFailure::Refused && opened.Failure != TOpenFailure::Cancelled) {
      WriteLog(m_session.sAppDir, opened.Message(), true);
      ShowMessage(&m_main, ResultText(kOpenFailed), QString::fromStdString(opened.Message()));
    }
    return;
  }
  m_session.GameImages = std::move(opened.Library);
  status->SetText(4, QString::fromStdString(OpenKindLine(*m_session.GameImages)));
  m_main.EnableEditButtons(m_session.GameImages->ImageType() != TImageType::t_Wis);
  m_main.RefreshGrid();
  status->SetText(1, fileName);
  status->SetText(2, QStringLiteral("0/%1").arg(m_session.GameImages->ImageCount()));
  ShowLibraryHealth(m_main, true);
}

}  // namespace qv
