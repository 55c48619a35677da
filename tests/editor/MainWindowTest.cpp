// The main window: opening every kind, the grid, the status panes, the
// preview, recent files, start-up, find, drop, busy refusal and the log.
#include <QAbstractButton>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFile>
#include <QInputDialog>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <fstream>

#include "EditorFixtures.h"
#include "EditorTestBase.h"
#include "EditorTests.h"
#include "app/FileBrowser.h"
#include "app/MainToolBar.h"
#include "app/MainWindow.h"
#include "app/OpenFlow.h"
#include "app/PreviewPane.h"
#include "app/StatusPanes.h"
#include "app/ThumbnailDelegate.h"
#include "app/ThumbnailGrid.h"
#include "ops/ErrorLog.h"
#include "ops/RecentFiles.h"
#include "session/EditorSession.h"
#include "util/ByteIO.h"

// Lets TImageType be stored in a QVariant and used with Qt's meta-type system.
Q_DECLARE_METATYPE(qv::TImageType)

namespace qv::test {

class TMainWindowTest : public TEditorTestBase {
  Q_OBJECT
 private:
  TStatusPanes* Status() const { return m_window->Status(); }
  static std::vector<uint8_t> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
  }
  // A trailing '\r' is dropped, so files written with CRLF line ends compare equal to plain
  // strings; empty lines are kept.
  std::vector<std::string> ReadLines(const std::string& path) const {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
      if (!line.empty() && line.back() == '\r')
        line.pop_back();
      lines.push_back(line);
    }
    return lines;
  }

 private slots:
  void init() { BaseInit(); }
  void cleanup() { BaseCleanup(); }

  // Whether the URL opener reports success decides whether a message naming the site is expected.
  void captionAndHomePage_data() {
    QTest::addColumn<bool>("opens");
    QTest::addColumn<QStringList>("messages");
    QTest::newRow("a browser takes it") << true << QStringList();
    // Without a browser the address is said, so it can be copied.
    QTest::newRow("no browser")
        << false << QStringList({"无法打开网站，请在浏览器中访问 https://quorvane.dev ！！！"});
  }

  void captionAndHomePage() {
    QFETCH(bool, opens);
    QFETCH(QStringList, messages);
    QVERIFY(m_window->windowTitle().startsWith(
        QString::fromUtf8("[quorvane.dev 2026-12] 资源编辑器(Wil, Wis, Wzl, Pak) ")));
    // A 64-bit build, where pointers are 8 bytes, also ends the title with its bitness marker.
    if (sizeof(void*) == 8)
      QVERIFY(m_window->windowTitle().endsWith(QString::fromUtf8(" 64位")));
    QUrl opened;
    // UrlOpener() is a reference that can be replaced. The real opener is saved here and put back
    // below, so later tests use it again.
    auto saved = TfrmMain::UrlOpener();
    TfrmMain::UrlOpener() = [&opened, opens](const QUrl& url) {
      opened = url;
      return opens;
    };
    if (!opens)
      m_driver.ExpectMessage();
    // The home page still opens while boBusy is set, unlike the library actions.
    Session().boBusy = true;  // the home page is not blocked by a running operation
    QVERIFY(ClickAndDrive(m_window->ToolBar()->ToolButtonHomePage));
    Session().boBusy = false;
    TfrmMain::UrlOpener() = saved;
    QCOMPARE(opened, QUrl(QStringLiteral("https://quorvane.dev")));
    QCOMPARE(m_driver.Messages(), messages);
  }

  void toolBarHasItsSixteenButtons() {
    // All 16 captions must exist and show their text under the icon.
    const QStringList captions = {
        "打开", "新建", "密码管理", "密码更改", "导入",     "导出", "批量导入", "批量导出",
        "坐标", "删除", "数据转换", "关闭文件", "官方网站", "优化", "优化所有", "退出"};
    for (const QString& caption : captions) {
      QToolButton* b = m_window->ToolBar()->ButtonByCaption(caption);
      QVERIFY2(b, qPrintable(caption));
      QCOMPARE(b->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
    }
    // The open button also has a drop-down menu, the one recentFilesAndStartUp checks.
    QCOMPARE(m_window->ToolBar()->ToolButtonOpenFile->popupMode(), QToolButton::MenuButtonPopup);
  }

  void openEachKind_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("bits");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("kindLine");
    QTest::addColumn<QString>("spriteLine");
    QTest::addColumn<QString>("entryKindLine");
    // Columns: file name, kind (0 Wil, 1 Wis made by MakeWis, 2 Wzl), colour bits, entry count,
    // expected grid rows, pane 4 before any selection, pane 3 for entry 2, and pane 4 after
    // selecting it.
    QTest::newRow("wil 8") << "a.wil" << 0 << 8 << 25 << 3 << "Wil 8位色"
                           << "序号:00002 宽:12 高:9 偏移坐标:2,-2"
                           << "Wil 8位色";
    QTest::newRow("wil 16") << "b.Wil" << 0 << 16 << 10 << 2 << "Wil 16位真彩"
                            << "序号:00002 宽:12 高:9 偏移坐标:2,-2"
                            << "Wil 16位真彩";
    QTest::newRow("wzl") << "c.wzl" << 2 << 8 << 9 << 1 << "Wzl"
                         << "序号:00002 宽:12 高:9 偏移坐标:2,-2"
                         << "Wzl 16位色 压缩:FALSE";
    // The Wis fixture's entries are 8 × 6, so its sprite line differs from the 12 × 9 of the
    // others.
    QTest::newRow("wis") << "d.wis" << 1 << 8 << 5 << 1 << "Wis 8位色"
                         << "序号:00002 宽:8 高:6 偏移坐标:2,-2"
                         << "Wis 8位色";
    // An empty library still shows one grid row and has no sprite line for entry 2.
    QTest::newRow("empty wil") << "e.wil" << 0 << 24 << 0 << 1 << "Wil 24位真彩"
                               << ""
                               << "Wil 24位真彩";
  }

  void openEachKind() {
    QFETCH(QString, file);
    QFETCH(int, kind);
    QFETCH(int, bits);
    QFETCH(int, count);
    QFETCH(int, rows);
    QFETCH(QString, kindLine);
    QFETCH(QString, spriteLine);
    QFETCH(QString, entryKindLine);
    const std::string path = Lib(file.toStdString());
    if (kind == 1) {
      QVERIFY(MakeWis(path, count));
    } else {
      QVERIFY(MakeLibrary(path, static_cast<TImageType>(kind), bits, count));
    }
    Open(path);
    QVERIFY(Session().GameImages);
    QCOMPARE(Session().GameImages->ImageCount(), count);
    QCOMPARE(m_window->Grid()->RowCount(), rows);
    // Pane 1 holds the path and pane 2 holds "selected/count", which starts at 0 before any
    // selection.
    QCOMPARE(Status()->Text(1), QString::fromStdString(path));
    QCOMPARE(Status()->Text(2), QStringLiteral("0/%1").arg(count));
    QCOMPARE(Status()->Text(4), kindLine);
    // Wis libraries cannot take new entries.
    QCOMPARE(m_window->ToolBar()->ToolButtonAdd->isEnabled(), kind != 1);
    QCOMPARE(m_window->ToolBar()->ToolButtonDel->isEnabled(), kind != 1);
    // SelectCell takes the entry index: index 2 gives nSelectIndex 2, and pane 2 shows it counted
    // from one, e.g. "3/25".
    m_window->Grid()->SelectCell(2, 0);
    // Only a library with a third entry fills pane 3 and the preview.
    if (count > 2) {
      QCOMPARE(Status()->Text(2), QStringLiteral("3/%1").arg(count));
      QCOMPARE(Status()->Text(3), spriteLine);
      QVERIFY(m_window->Preview()->HasPicture());
    } else {
      QCOMPARE(Status()->Text(3), QString());
    }
    QCOMPARE(Status()->Text(4), entryKindLine);
    QCOMPARE(Session().nSelectIndex, 2);
    // Also after a kind whose reader reports no progress.
    QVERIFY(!m_window->Preview()->ProgressBar()->isVisible());
  }

  // A missing file, a text file named .wil and a Pak with only a header each leave the window
  // usable and empty.
  void brokenOrMissingFilesLeaveTheWindowUsable() {
    std::ofstream(Lib("junk.wil")) << "no library here";
    std::ofstream(Lib("junk.Pak")) << "KESTROVEL2 but nothing after it";
    // The order matters: the damaged junk.wil stays open until opening junk.Pak fails and closes
    // it, which is what the last check relies on.
    for (const char* name : {"missing.wil", "junk.wil", "junk.Pak"}) {
      if (QString::fromLatin1(name).endsWith(QStringLiteral(".Pak"))) {
        // No password opens it: the prompt comes back until cancelled.
        m_driver.ExpectInput(QStringLiteral("x"));
        m_driver.ExpectInput(QString(), true);
      }
      if (std::string(name) == "junk.wil")
        m_driver.ExpectMessage();  // a few text bytes: shown as a damaged, read-only library
      QVERIFY(RunAndDrive([&] { m_window->OpenImageFile(QLib(name)); }));
      QVERIFY(!Session().boBusy);
      QVERIFY(!m_window->Preview()->ProgressBar()->isVisible());
      QVERIFY(m_window->Browser()->FileList()->isEnabled());
      QVERIFY(m_window->ToolBar()->ToolButtonOpenFile->isEnabled());
      QCOMPARE(m_window->Grid()->RowCount(), 1);
      if (Session().GameImages)
        QCOMPARE(Session().GameImages->ImageCount(), 0);
    }
    // Only the damaged .wil gives a message; the missing file and the cancelled Pak give none.
    QCOMPARE(m_driver.Messages(), QStringList({"文件已损坏，只能查看 ！！！"}));
    QVERIFY(!Session().GameImages);  // the refused Pak is closed again
  }

  void failedOpenIsSaidAndLogged() {
    // A Wil data file whose header names a colour count no Wil library has.
    std::vector<uint8_t> bytes(1080, 0);
    PutU32(bytes.data() + 48, 0x12345);
    WriteAll(Lib("odd.wil"), bytes);
    QString details;
    m_driver.ExpectMessage(&details);
    QVERIFY(RunAndDrive([&] { m_window->OpenImageFile(QLib("odd.wil")); }));
    QCOMPARE(m_driver.Messages(), QStringList({"文件打开失败 ！！！"}));
    const QString reason =
        QStringLiteral("cannot open %1: not a valid wil library (unknown header)")
            .arg(QLib("odd.wil"));
    QCOMPARE(details, reason);
    // The log gets exactly one line, and it ends with the same reason the box showed.
    const std::vector<std::string> lines = ReadLines(AppDir() + "/QuorvaneLog.txt");
    QCOMPARE(lines.size(), size_t{1});
    QVERIFY(QString::fromStdString(lines[0]).endsWith(reason));
    QVERIFY(!Session().GameImages);
    QVERIFY(!Session().boBusy);
    QVERIFY(!m_window->Preview()->ProgressBar()->isVisible());
    QVERIFY(m_window->ToolBar()->ToolButtonOpenFile->isEnabled());
    // A failed open leaves no path in pane 1.
    QCOMPARE(Status()->Text(1), QString());
  }

  void openPakThroughThePasswordPrompt() {
    const std::string path = Lib("p.Pak");
    // Twelve 12 × 9 entries with no margin, protected by the password "secret".
    QVERIFY(MakeLibrary(path, TImageType::t_Kestrovel, 8, 12, 12, 9, 0, "secret"));
    // No list entry: the prompt comes up; a wrong password asks again with
    // the tried text in the field.
    QString secondField;
    m_driver.ExpectInput(QStringLiteral("wrong"));
    // The second prompt is read before it is answered, to see that it is pre-filled with the
    // password just tried.
    m_driver.Expect([&secondField](QWidget* w) {
      auto* input = qobject_cast<QInputDialog*>(w);
      secondField = input->textValue();
      input->setTextValue(QStringLiteral("secret"));
      input->accept();
    });
    QVERIFY(RunAndDrive([&] { m_window->OpenImageFile(QString::fromStdString(path)); }));
    QCOMPARE(m_driver.Titles(), QStringList({"输入密码", "输入密码"}));
    QCOMPARE(secondField, QStringLiteral("wrong"));
    QVERIFY(Session().GameImages);
    QCOMPARE(Session().GameImages->ImageCount(), 12);
    // 12 entries give 2 rows.
    QCOMPARE(m_window->Grid()->RowCount(), 2);
    // Before a selection pane 4 shows only "Pak "; after one it shows the entry's details in
    // brackets.
    QCOMPARE(Status()->Text(4), QStringLiteral("Pak "));
    m_window->Grid()->SelectCell(1, 0);
    QCOMPARE(Status()->Text(3), QString::fromUtf8("序号:00001 宽:12 高:9 偏移坐标:1,-1"));
    QVERIFY(Status()->Text(4).startsWith(QStringLiteral("Pak(")));
    QVERIFY(Status()->Text(4).endsWith(QString::fromUtf8("8位色 压缩:FALSE")));

    // Cancelling the prompt leaves no library open and says nothing.
    m_driver.ExpectInput(QString(), true);
    QVERIFY(RunAndDrive([&] { m_window->OpenImageFile(QString::fromStdString(path)); }));
    // Cancelling also leaves the earlier library closed, so no library is open afterwards.
    QVERIFY(!Session().GameImages);
    QCOMPARE(Status()->Text(1), QString());
    QVERIFY(!Session().boBusy);
  }

  void clickingTheSameCellInTheNextLibraryShowsItsSprite() {
    QVERIFY(MakeLibrary(Lib("a.wil"), TImageType::t_Wil, 8, 5, 12, 9));
    QVERIFY(MakeLibrary(Lib("b.wil"), TImageType::t_Wil, 8, 5, 20, 7));
    Open(Lib("a.wil"));
    TThumbnailGrid* grid = m_window->Grid();
    // Model cell (0, 1) is entry 1. Its rect is taken once and clicked again after the second
    // library opens, so the test relies on both libraries laying out the same.
    const QRect cell = grid->visualRect(grid->model()->index(0, 1));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    QCOMPARE(Status()->Text(3), QString::fromUtf8("序号:00001 宽:12 高:9 偏移坐标:1,-1"));
    Open(Lib("b.wil"));
    // Opening another library clears the preview until a cell is clicked again.
    QVERIFY(!m_window->Preview()->HasPicture());
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    // The same click now shows entry 1 of b.wil, 20 × 7, not a stale sprite from a.wil.
    QCOMPARE(Status()->Text(3), QString::fromUtf8("序号:00001 宽:20 高:7 偏移坐标:1,-1"));
    QCOMPARE(Status()->Text(2), QStringLiteral("2/5"));
  }

  void selectingBeyondTheLastEntryKeepsPreviewAndPanes() {
    QVERIFY(MakeLibrary(Lib("a.wil"), TImageType::t_Wil, 8, 5));
    Open(Lib("a.wil"));
    m_window->Grid()->SelectCell(4, 0);
    const QString line = Status()->Text(3);
    // Index 7 lies past the 5 entries. It is still stored as the selection, but pane 3 keeps entry
    // 4's line and pane 2 stops at "5/5".
    m_window->Grid()->SelectCell(7, 0);
    QCOMPARE(Session().nSelectIndex, 7);
    QCOMPARE(Status()->Text(3), line);
    QCOMPARE(Status()->Text(2), QStringLiteral("5/5"));
  }

  void transparentDisplayHidesTheKeyColour() {
    QVERIFY(MakeLibrary(Lib("a.wil"), TImageType::t_Wil, 16, 3, 12, 9, 2));
    Open(Lib("a.wil"));
    m_window->Grid()->SelectCell(1, 0);
    // The bottom-left pixel lies in the blank border.
    QCOMPARE(qAlpha(m_window->Preview()->Picture().pixel(0, 8)), 255);
    m_window->Preview()->TransparentAction()->trigger();
    QVERIFY(m_window->Preview()->Transparent());
    QCOMPARE(qAlpha(m_window->Preview()->Picture().pixel(0, 8)), 0);
    QCOMPARE(qAlpha(m_window->Preview()->Picture().pixel(5, 4)), 255);
  }

  void gridPaintsThumbnailsWithTheirNumbers() {
    QVERIFY(MakeLibrary(Lib("a.wil"), TImageType::t_Wil, 24, 3, 40, 40));
    Open(Lib("a.wil"));
    QImage cell(80, 80, QImage::Format_ARGB32);
    cell.fill(Qt::white);
    // An 80 × 80 white cell holds the 40 × 40 sprite at (80 − 40) / 2 = 20, so pixels 20 to 59 on
    // each axis are covered and 19 and 60 stay white.
    TThumbnailDelegate::RenderCell(*Session().GameImages, 1, cell);
    // The 40 × 40 sprite is drawn at its own size in the middle of the cell.
    for (const QPoint& inside : {QPoint(20, 20), QPoint(59, 59)})
      QVERIFY(cell.pixel(inside) != qRgb(255, 255, 255));
    for (const QPoint& outside : {QPoint(19, 20), QPoint(60, 20), QPoint(40, 19), QPoint(40, 60)})
      QCOMPARE(cell.pixel(outside), qRgb(255, 255, 255));
    QPainter painter(&cell);
    TThumbnailDelegate::DrawLabel(painter, cell.rect(), 1);
    painter.end();
    // The number label must put at least one black pixel in the lower-left area, x 0 to 39 and y
    // 60 to 79.
    bool black = false;
    for (int x = 0; x < 40; ++x) {
      for (int y = 60; y < 80; ++y)
        black |= cell.pixel(x, y) == qRgb(0, 0, 0);
    }
    QVERIFY(black);
    // The grid itself paints without error, busy or not.
    m_window->Grid()->grab();
    Session().boBusy = true;
    m_window->Grid()->grab();
  }

  void progressBarMovesWhileALibraryIsRead() {
    // 20000 entries make the read long enough for the progress bar to be sampled many times.
    QVERIFY(MakeLibrary(Lib("big.wil"), TImageType::t_Wil, 8, 20000, 4, 4));
    QProgressBar* bar = m_window->Preview()->ProgressBar();
    QSet<int> seen;
    QTimer sampler;
    sampler.setInterval(0);
    // The 0 ms sampler runs only when the reader lets the event loop run, so more than 10 distinct
    // values shows the bar moves during the read.
    connect(&sampler, &QTimer::timeout, this, [&] {
      if (bar->isVisible())
        seen.insert(bar->value());
    });
    sampler.start();
    QElapsedTimer clock;
    clock.start();
    Open(Lib("big.wil"));
    sampler.stop();
    qInfo("20000 entries opened in %lld ms, %lld distinct progress values seen",
          static_cast<long long>(clock.elapsed()), static_cast<long long>(seen.size()));
    QVERIFY2(seen.size() > 10, qPrintable(QString::number(seen.size())));
    // The bar is hidden after the read, and its maximum is the entry count.
    QVERIFY(!bar->isVisible());
    QCOMPARE(bar->maximum(), 20000);
    QVERIFY(m_window->Browser()->FileList()->isEnabled());
  }

  void recentFilesAndStartUp() {
    for (const char* name : {"a.wil", "b.wil", "c.wil"}) {
      QVERIFY(MakeLibrary(Lib(name), TImageType::t_Wil, 8, 2));
    }
    Open(Lib("a.wil"));
    Open(Lib("b.wil"));
    Open(Lib("a.wil"));
    const std::string config = AppDir() + "/Config.ini";
    // Opening a, b, a lists a then b in Config.ini: most recent first, with no duplicate.
    QCOMPARE(ReadLines(config), std::vector<std::string>({Lib("a.wil"), Lib("b.wil")}));
    QMenu* menu = m_window->ToolBar()->PopupMenuDown();
    // The two recent files, then a separator and the language menu.
    QCOMPARE(menu->actions().size(), 4);
    QVERIFY(menu->actions().at(2)->isSeparator());
    QCOMPARE(menu->actions().at(3)->menu(), m_window->ToolBar()->LanguageMenu());
    QCOMPARE(menu->actions().first()->data().toString(), QLib("a.wil"));
    // A recent-files item opens its library.
    menu->actions().at(1)->trigger();
    QCOMPARE(QString::fromStdString(Session().GameImages->FileName()), QLib("b.wil"));

    // The next start selects the folder of the last library and highlights
    // it without opening it; a deleted file drops out of the list.
    QFile::remove(QLib("a.wil"));
    // The window is rebuilt after a.wil is deleted to see what the next start does with the list.
    DestroyWindow();
    MakeWindow();
    QVERIFY(!Session().GameImages);
    QCOMPARE(m_window->Browser()->SelectedFolder(), m_dir->path() + QStringLiteral("/libs"));
    QCOMPARE(m_window->Browser()->SelectedFileName(), QStringLiteral("b.wil"));
    // The deleted a.wil has dropped out, leaving only b.wil.
    QCOMPARE(m_window->OpenFlow().RecentFiles().Files(), std::vector<std::string>({Lib("b.wil")}));
  }

  void firstStartWritesAndShowsTheDemoLibraries_data() {
    QTest::addColumn<bool>("userFiles");
    QTest::newRow("missing, written") << false;
    QTest::newRow("the user's own, kept") << true;
  }

  void firstStartWritesAndShowsTheDemoLibraries() {
    QFETCH(bool, userFiles);
    // By default the demo libraries live in the user's data folder.
    QCOMPARE(m_window->OpenFlow().DemoFolder(),
             qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/quorvane/demo"));
    // A deep folder among many others, as a user's data folder is.
    const QString data = m_dir->path() + QStringLiteral("/home/user/share");
    // Thirty long-named sibling folders make the tree wide, so the check below shows the selected
    // folder is scrolled into view.
    for (int i = 0; i < 30; ++i)
      QDir().mkpath(data + QStringLiteral("/a-rather-long-folder-name-%1").arg(i));
    const QString demo = data + QStringLiteral("/quorvane/demo");
    std::vector<uint8_t> mine;
    // In the second row the user's own DemoWil.Wil is placed first; its bytes must survive the
    // start-up.
    if (userFiles) {
      QDir().mkpath(demo);
      QVERIFY(MakeLibrary((demo + QStringLiteral("/DemoWil.Wil")).toStdString(), TImageType::t_Wil,
                          8, 2));
      mine = ReadBytes((demo + QStringLiteral("/DemoWil.Wil")).toStdString());
    }
    DestroyWindow();
    // SetDemoFolder comes between construction and show(); the test then waits for the session's
    // current folder to become that folder.
    m_window = new TfrmMain(AppDir());
    m_window->OpenFlow().SetDemoFolder(demo);
    m_window->show();
    QTRY_COMPARE(QString::fromStdString(Session().sCurrentDir), demo);
    // With missing files 4 demo libraries are written; with the user's file present only that one
    // is listed.
    QCOMPARE(m_window->Browser()->FileList()->count(), userFiles ? 1 : 4);
    if (userFiles)
      QVERIFY(ReadBytes((demo + QStringLiteral("/DemoWil.Wil")).toStdString()) == mine);
    // The folder's name is in view, from its first letter to its last.
    QTreeView* tree = m_window->Browser()->FolderTree();
    // The current row must lie within the viewport, at its left edge and top and not below its
    // bottom.
    const auto inView = [tree] {
      const QRect row = tree->visualRect(tree->currentIndex());
      return row.left() >= 0 && row.top() >= 0 && row.bottom() <= tree->viewport()->height();
    };
    QTRY_VERIFY2(inView(),
                 qPrintable(QStringLiteral("%1 in %2x%3")
                                .arg(QVariant(tree->visualRect(tree->currentIndex())).toString())
                                .arg(tree->viewport()->width())
                                .arg(tree->viewport()->height())));
    const QRect row = tree->visualRect(tree->currentIndex());
    // The row's left edge, the icon width, 8 pixels and the width of "demo" together must fit
    // inside the viewport's width.
    const int nameEnd = row.left() + tree->iconSize().width() + 8 +
                        tree->fontMetrics().horizontalAdvance(QStringLiteral("demo"));
    QVERIFY2(nameEnd <= tree->viewport()->width(),
             qPrintable(QStringLiteral("%1 > %2").arg(nameEnd).arg(tree->viewport()->width())));
  }

  void fileListShowsLibrariesOnly() {
    for (const char* name : {"a.wil", "B.WZL", "c.Pak", "d.wis", "e.Data", "f.txt"}) {
      std::ofstream(Lib(name)) << "x";
    }
    // A folder named like a library must not be listed as one.
    QDir(m_dir->path()).mkpath(QStringLiteral("libs/sub.wil"));
    m_window->Browser()->ListImageFiles(m_dir->path() + QStringLiteral("/libs"));
    QStringList names;
    for (int i = 0; i < m_window->Browser()->FileList()->count(); ++i) {
      names << m_window->Browser()->FileList()->item(i)->text();
    }
    // Only .wil, .wzl, .pak and .wis are listed, in any letter case; .Data, .txt and the folder
    // are left out.
    QCOMPARE(names, QStringList({"a.wil", "B.WZL", "c.Pak", "d.wis"}));
  }

  void findOpensByStem_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("opens");
    // The typed extension is ignored and the stem picks ABC.Wil, but the stem's case must match,
    // so "abc" opens nothing.
    QTest::newRow("other extension") << "ABC.pak" << true;
    QTest::newRow("stem") << "ABC" << true;
    QTest::newRow("other case") << "abc" << false;
  }

  void findOpensByStem() {
    QFETCH(QString, typed);
    QFETCH(bool, opens);
    QVERIFY(MakeLibrary(Lib("ABC.Wil"), TImageType::t_Wil, 8, 2));
    // The search runs in the session's current folder, so that folder and the file list are set
    // first.
    Session().sCurrentDir = m_dir->path().toStdString() + "/libs";
    m_window->Browser()->ListImageFiles(QString::fromStdString(Session().sCurrentDir));
    m_driver.ExpectInput(typed);
    // Ctrl+F on the file list opens the find prompt, which the driver answers with the typed text.
    QVERIFY(RunAndDrive(
        [&] { QTest::keyClick(m_window->Browser()->FileList(), Qt::Key_F, Qt::ControlModifier); }));
    QCOMPARE(m_driver.Titles(), QStringList({"文件查找"}));
    QCOMPARE(static_cast<bool>(Session().GameImages), opens);
  }

  void droppingALibraryOpensIt() {
    QVERIFY(MakeLibrary(Lib("drop.wzl"), TImageType::t_Wzl, 8, 4));
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QLib("drop.wzl"))});
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(m_window, &enter);
    QVERIFY(enter.isAccepted());
    // The drop is answered after the enter event was accepted; the wait allows for the open
    // finishing after sendEvent returns.
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(m_window, &drop);
    QTRY_VERIFY(Session().GameImages != nullptr);
    QCOMPARE(Session().GameImages->ImageCount(), 4);
    // Anything else is not taken.
    QMimeData text;
    text.setUrls({QUrl::fromLocalFile(QLib("none.txt"))});
    QDragEnterEvent other(QPoint(10, 10), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    // A new event starts out accepted, so it is cleared first; only then does the check show the
    // window refused the .txt.
    other.setAccepted(false);
    QApplication::sendEvent(m_window, &other);
    QVERIFY(!other.isAccepted());
  }

  void closingTheLibraryAndTheWindow() {
    QVERIFY(MakeWis(Lib("a.wis"), 3));
    Open(Lib("a.wis"));
    // A Wis library disables Add.
    QVERIFY(!m_window->ToolBar()->ToolButtonAdd->isEnabled());
    // While busy, both the close-file button and closing the window do nothing.
    Session().boBusy = true;
    m_window->ToolBar()->RzToolButtonCloseFile->click();
    QVERIFY(Session().GameImages);
    QVERIFY(!m_window->close());  // refused while an operation runs
    Session().boBusy = false;
    m_window->ToolBar()->RzToolButtonCloseFile->click();
    QVERIFY(!Session().GameImages);
    QCOMPARE(Status()->Text(1), QString());
    QCOMPARE(m_window->Grid()->RowCount(), 1);
    // With no library open, Add is enabled again.
    QVERIFY(m_window->ToolBar()->ToolButtonAdd->isEnabled());
    QVERIFY(m_window->close());
  }

  void unhandledErrorsGoToTheLogOnly() {
    QPushButton thrower;
    // The exception escapes a slot during a click; the check below expects it to end up as one log
    // line with no message box.
    connect(&thrower, &QPushButton::clicked, [] { throw std::runtime_error("disk on fire"); });
    QTest::mouseClick(&thrower, Qt::LeftButton);
    const std::vector<std::string> lines = ReadLines(AppDir() + "/QuorvaneLog.txt");
    QCOMPARE(lines.size(), size_t{1});
    // Each log line is a date and time, "YYYY-MM-DD hh:mm:ss", followed by the error text.
    QVERIFY(QRegularExpression(
                QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d disk on fire$"))
                .match(QString::fromStdString(lines[0]))
                .hasMatch());
  }
};

// A static TRegisterTest instance for this class; its constructor runs before main.
static TRegisterTest<TMainWindowTest> s_register;

}  // namespace qv::test

#include "MainWindowTest.moc"
