// The grid and the window around it: selections as runs of entries and the
// dialog ranges they fill, thumbnail sizes, tooltips, Home / End / "跳转到",
// tool-bar tooltips and shortcuts, and the remembered layout.
#include <QCheckBox>
#include <QFileDialog>
#include <QInputDialog>
#include <QMenu>
#include <QSpinBox>
#include <QSplitter>
#include <QTest>
#include <QToolButton>

#include "EditorFixtures.h"
#include "EditorTestBase.h"
#include "EditorTests.h"
#include "app/AnimationStrip.h"
#include "app/EntryTooltip.h"
#include "app/MainToolBar.h"
#include "app/MainWindow.h"
#include "app/PreviewPane.h"
#include "app/ThumbnailGrid.h"
#include "app/ViewActions.h"
#include "dialogs/DelDlg.h"
#include "dialogs/IntEdit.h"
#include "dialogs/OutPutDlg.h"
#include "session/EditorSession.h"

namespace qv::test {

// The grid lays out ten entries per row, which the index arithmetic in CellCentre relies on.
class TGridWorkbenchTest : public TEditorTestBase {
  Q_OBJECT
 private:
  TThumbnailGrid* Grid() const { return m_window->Grid(); }
  // For example, entry 23 maps to row 2, column 3.
  QPoint CellCentre(int entry) const {
    return Grid()->visualRect(Grid()->model()->index(entry / 10, entry % 10)).center();
  }
  // Writes a 24-bit Wil library (12 × 9 by default) and opens it without a password.
  void OpenWil(int count, int w = 12, int h = 9, int margin = 0) {
    QVERIFY(MakeLibrary(Lib("a.wil"), TImageType::t_Wil, 24, count, w, h, margin));
    Open(Lib("a.wil"));
    QVERIFY(Session().GameImages);
  }
  // Drags over the grid from one entry's cell to another's.
  void DragOver(int from, int to) {
    QWidget* viewport = Grid()->viewport();
    QTest::mousePress(viewport, Qt::LeftButton, {}, CellCentre(from));
    // Moving through the midpoint gives the view motion before the end point, as a real drag
    // would.
    QTest::mouseMove(viewport, (CellCentre(from) + CellCentre(to)) / 2);
    QTest::mouseMove(viewport, CellCentre(to));
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, CellCentre(to));
  }
  // Get also fills x and y with the entry's offset, which is not used here. It returns -1 when
  // there is no graphic.
  int EntryWidth(int index) const {
    int32_t x = 0, y = 0;
    const auto graphic = Session().GameImages->Get(index, x, y);
    return graphic ? graphic->Width() : -1;
  }

 private slots:
  void init() { BaseInit(); }
  void cleanup() { BaseCleanup(); }

  void selectionsRunInReadingOrder_data() {
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    // A drag from 7 to 22 crosses three rows, and the run is 7..22 inclusive: 16 cells.
    QTest::newRow("down and left") << 7 << 22 << 7 << 22;
    QTest::newRow("up and right") << 22 << 7 << 7 << 22;
    QTest::newRow("within a row") << 3 << 5 << 3 << 5;
    // Cells past the last entry count up to the last entry.
    QTest::newRow("past the end") << 25 << 38 << 25 << 29;
  }

  void selectionsRunInReadingOrder() {
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(int, first);
    QFETCH(int, last);
    OpenWil(30);
    DragOver(from, to);
    // SelectedRange is given the entry count so it can clip the range to the last entry.
    QCOMPARE(Grid()->SelectedRange(30), (TEntryRange{first, last}));
    // The raw selection still counts every cell dragged over, empty ones too: 38 - 25 + 1 = 14.
    QCOMPARE(Grid()->selectionModel()->selectedIndexes().size(), std::abs(to - from) + 1);
    // The strip takes the run as its range to play.
    QCOMPARE(m_window->Preview()->Strip()->EditFrom->value(), first);
    QCOMPARE(m_window->Preview()->Strip()->EditTo->value(), last);
  }

  void shiftAndArrowsExtendTheRun() {
    OpenWil(30);
    QTest::mouseClick(Grid()->viewport(), Qt::LeftButton, {}, CellCentre(2));
    // Shift+Down from entry 2 reaches 12, one row below, so the run is 2..12.
    QTest::keyClick(Grid(), Qt::Key_Down, Qt::ShiftModifier);
    QCOMPARE(Grid()->SelectedRange(30), (TEntryRange{2, 12}));
    // One cell is no run.
    QTest::mouseClick(Grid()->viewport(), Qt::LeftButton, {}, CellCentre(4));
    QVERIFY(Grid()->SelectedRange(30).Empty());
  }

  void theSelectionFillsTheDialogRanges_data() {
    QTest::addColumn<QString>("caption");
    QTest::newRow("export") << QString::fromUtf8("批量导出");
    QTest::newRow("delete") << QString::fromUtf8("删除");
    QTest::newRow("optimise") << QString::fromUtf8("优化");
  }

  void theSelectionFillsTheDialogRanges() {
    QFETCH(QString, caption);
    OpenWil(10, 12, 9, 2);  // every entry has a blank margin of 2
    DragOver(3, 7);
    if (caption == QString::fromUtf8("优化")) {
      // More than one cell chosen: "优化" crops those, in one run.
      m_driver.ExpectMessage();
      QVERIFY(ClickAndDrive(m_window->ToolBar()->ButtonByCaption(caption)));
      // Entries 3..7 were chosen, so five are cropped and the count in the message is 5.
      QCOMPARE(m_driver.Messages(), QStringList({"优化成功(5)！！！"}));
      for (int i = 0; i < 10; ++i)
        QCOMPARE(EntryWidth(i), i >= 3 && i <= 7 ? 9 : 12);
      // Reopening the file by itself shows the crop was saved: entry 5 was written with offset (5,
      // -5).
      QCOMPARE(OpenLibrary(Lib("a.wil"))->GetPoint(5), (TPoint{6, -4}));
      return;
    }
    int start = -1, stop = -1;
    // The same handler serves the export and delete dialogs. It reads whichever From/To fields are
    // present, then rejects through invokeMethod, which works on either type.
    m_driver.Expect([&](QWidget* w) {
      if (auto* exporter = qobject_cast<TfrmOutPutDlg*>(w)) {
        start = exporter->EditX->value();
        stop = exporter->EditY->value();
      } else if (auto* deleter = qobject_cast<TfrmDelDlg*>(w)) {
        start = deleter->EditX->value();
        stop = deleter->EditY->value();
      }
      QMetaObject::invokeMethod(w, "reject");
    });
    QVERIFY(ClickAndDrive(m_window->ToolBar()->ButtonByCaption(caption)));
    QCOMPARE(start, 3);
    QCOMPARE(stop, 7);
    // The dialog was rejected, so no entry was removed.
    QCOMPARE(Session().GameImages->ImageCount(), 10);
  }

  void homeEndAndGoTo() {
    OpenWil(35);
    Grid()->SelectCell(4, 1);
    QTest::keyClick(Grid(), Qt::Key_End);
    // End selects the last of the 35 entries.
    QCOMPARE(Session().nSelectIndex, 34);
    QTest::keyClick(Grid(), Qt::Key_Home);
    QCOMPARE(Session().nSelectIndex, 0);
    // The window must be active before Ctrl+G reaches the grid's shortcut.
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window));
    int proposed = -1;
    m_driver.Expect([&proposed](QWidget* w) {
      auto* input = qobject_cast<QInputDialog*>(w);
      QVERIFY(input);
      QCOMPARE(input->windowTitle(), QString::fromUtf8("跳转到"));
      proposed = input->intValue();
      // The maximum is the last index, 34. The proposed value is checked against 0, where Home
      // left the selection.
      QCOMPARE(input->intMaximum(), 34);
      input->setIntValue(23);
      input->accept();
    });
    QVERIFY(RunAndDrive([&] { QTest::keyClick(Grid(), Qt::Key_G, Qt::ControlModifier); }));
    QCOMPARE(proposed, 0);
    QCOMPARE(Session().nSelectIndex, 23);
    // Entry 23 lands at row 2, column 3 of the ten-column grid.
    QCOMPARE(Grid()->CurrentRow(), 2);
    QCOMPARE(Grid()->CurrentColumn(), 3);
    // The grid scrolls so that the chosen entry is visible.
    QVERIFY(Grid()->viewport()->rect().contains(CellCentre(23)));
  }

  void thumbnailSizesCentreTheirSprites_data() {
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("side");
    // Menu index 0..2 against the expected cell side; each cell is one pixel wider and taller than
    // the side.
    QTest::newRow("small") << 0 << 48;
    QTest::newRow("medium") << 1 << 80;
    QTest::newRow("large") << 2 << 128;
  }

  void thumbnailSizesCentreTheirSprites() {
    QFETCH(int, size);
    QFETCH(int, side);
    OpenWil(3, 40, 30);
    // The grid menu's first action holds the size submenu, whose actions run small, medium, large.
    QMenu* sizes = m_window->View().GridMenu()->actions().first()->menu();
    sizes->actions().at(size)->trigger();
    QCOMPARE(Grid()->columnWidth(0), side + 1);
    QCOMPARE(Grid()->rowHeight(0), side + 1);
    const QRect cell = Grid()->visualRect(Grid()->model()->index(0, 1));
    const QImage shot = Grid()->viewport()->grab().toImage();
    // A 40 × 30 sprite, never enlarged, in the middle of the cell.
    QVERIFY(shot.pixel(cell.center()) != qRgb(255, 255, 255));
    // Every side here exceeds the 40-pixel sprite width, so the pixel next to the cell's left edge
    // stays white. At 48 there are 4 blank pixels on each side.
    QCOMPARE(shot.pixel(cell.left() + 1, cell.center().y()) == qRgb(255, 255, 255), side > 40);
    QCOMPARE(shot.pixel(cell.center().x(), cell.top() + 1), qRgb(255, 255, 255));
    // Remembered for the next start.
    DestroyWindow();
    // A new window reads back the size saved by the old one.
    MakeWindow();
    QCOMPARE(static_cast<int>(Grid()->ThumbnailSize()), size);
  }

  void aCellTellsItsSizeOffsetAndFormat_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("entry");
    QTest::addColumn<QString>("tip");
    // Kind 2 is Wzl and 0 is Wil, passed as TImageType. Entry i was written with offset (i, -i),
    // and entry 5 lies past the 3 entries, so its tooltip is empty.
    QTest::newRow("wzl") << 2 << 2 << "序号:00002 宽:12 高:9 偏移坐标:2,-2\nWzl 16位色 压缩:FALSE";
    QTest::newRow("wil") << 0 << 1 << "序号:00001 宽:12 高:9 偏移坐标:1,-1\nWil 8位色";
    QTest::newRow("no entry") << 0 << 5 << "";
  }

  void aCellTellsItsSizeOffsetAndFormat() {
    QFETCH(int, kind);
    QFETCH(int, entry);
    QFETCH(QString, tip);
    const std::string path = Lib(kind == 2 ? "a.wzl" : "a.wil");
    QVERIFY(MakeLibrary(path, static_cast<TImageType>(kind), 8, 3));
    Open(path);
    QCOMPARE(QString::fromStdString(EntryTooltip(*Session().GameImages, entry)), tip);
  }

  void toolBarButtonsSayWhatTheyDo_data() {
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("keys");
    const char* const rows[][2] = {{"打开", "Ctrl+O"},
                                   {"新建", "Ctrl+N"},
                                   {"密码管理", ""},
                                   {"密码更改", ""},
                                   {"导入", "Ctrl+I"},
                                   {"导出", "Ctrl+E"},
                                   {"批量导入", "Ctrl+Shift+I"},
                                   {"批量导出", "Ctrl+Shift+E"},
                                   {"坐标", "Ctrl+P"},
                                   {"删除", ""},
                                   {"数据转换", ""},
                                   {"关闭文件", "Ctrl+W"},
                                   {"官方网站", ""},
                                   {"优化", "Ctrl+M"},
                                   {"优化所有", "Ctrl+Shift+M"},
                                   {"退出", "Ctrl+Q"}};
    // The caption doubles as the row name. An empty key string gives an empty QKeySequence,
    // meaning the button has no shortcut.
    for (const auto& row : rows)
      QTest::newRow(row[0]) << QString::fromUtf8(row[0]) << QString::fromLatin1(row[1]);
  }

  void toolBarButtonsSayWhatTheyDo() {
    QFETCH(QString, caption);
    QFETCH(QString, keys);
    QToolButton* button = m_window->ToolBar()->ButtonByCaption(caption);
    QVERIFY(button);
    QVERIFY(!button->toolTip().isEmpty());
    QCOMPARE(button->shortcut(), QKeySequence(keys));
    // When a button has a shortcut, its tooltip must spell out the key combination.
    if (!keys.isEmpty())
      QVERIFY(button->toolTip().contains(keys));
  }

  void shortcutsRunTheirActions() {
    OpenWil(5);
    // This makes entry 2 current, which the delete dialog's From field is checked against below.
    Grid()->SelectCell(2, 0);
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window));
    // Ctrl+E: "导出" of the current entry; Del in the grid: "删除".
    m_driver.Expect([](QWidget* w) {
      QCOMPARE(w->windowTitle(), QString::fromUtf8("保存为图片文件"));
      qobject_cast<QFileDialog*>(w)->reject();
    });
    QVERIFY(RunAndDrive([&] { QTest::keyClick(Grid(), Qt::Key_E, Qt::ControlModifier); }));
    m_driver.Expect([](QWidget* w) {
      auto* dialog = qobject_cast<TfrmDelDlg*>(w);
      QVERIFY(dialog);
      QCOMPARE(dialog->EditX->value(), 2);
      dialog->reject();
    });
    QVERIFY(RunAndDrive([&] { QTest::keyClick(Grid(), Qt::Key_Delete); }));
    // Both dialogs were cancelled, so the library still holds its 5 entries.
    QCOMPARE(Session().GameImages->ImageCount(), 5);
  }

  void layoutAndOptionsAreRemembered() {
    TPreviewPane* preview = m_window->Preview();
    // Every option is changed from its default, then the window is closed, rebuilt, and each value
    // is read back.
    preview->SetZoom(4);
    preview->SetBackground(TPreviewBackground::Custom, QColor(9, 8, 7));
    preview->AnchorCheck()->click();
    preview->Strip()->EditFps->setValue(24);
    preview->Strip()->CheckLoop->setChecked(false);
    m_window->resize(1000, 640);
    m_window->LeftRightSplitter()->setSizes({260, 740});
    QTest::qWait(50);
    // The splitter's sizes are read after the wait, because the splitter may adjust the requested
    // sizes; the later comparison uses the settled values.
    const QList<int> split = m_window->LeftRightSplitter()->sizes();
    QVERIFY(m_window->close());
    DestroyWindow();
    MakeWindow();
    preview = m_window->Preview();
    QCOMPARE(preview->Zoom(), 4);
    QCOMPARE(preview->Background(), TPreviewBackground::Custom);
    QCOMPARE(preview->CustomColour(), QColor(9, 8, 7));
    QVERIFY(preview->Anchor());
    QCOMPARE(preview->Strip()->Sequencer().Fps(), 24);
    QVERIFY(!preview->Strip()->Sequencer().Loop());
    QCOMPARE(m_window->size(), QSize(1000, 640));
    QCOMPARE(m_window->LeftRightSplitter()->sizes(), split);
    // Config.ini keeps its own format: the recent files only.
    QVERIFY(!QFile::exists(QString::fromStdString(AppDir()) + QStringLiteral("/Config.ini")));
  }
};

// Adds this class to the list that the test main runs.
static TRegisterTest<TGridWorkbenchTest> s_register;

}  // namespace qv::test

#include "GridWorkbenchTest.moc"
