// The tool-bar actions: single import and export, offsets, optimise, and
// refusal of every action while another one runs.
#include <QFile>
#include <QFileDialog>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <fstream>

#include "EditorFixtures.h"
#include "EditorTestBase.h"
#include "EditorTests.h"
#include "app/EditActions.h"
#include "app/MainToolBar.h"
#include "app/MainWindow.h"
#include "app/StatusPanes.h"
#include "app/ThumbnailGrid.h"
#include "dialogs/InPutDlg.h"
#include "dialogs/IntEdit.h"
#include "dialogs/RadioGroup.h"
#include "dialogs/XYDlg.h"
#include "imageio/ImageFormat.h"
#include "imagelib/Kestrovel.h"
#include "imagelib/Wzl.h"
#include "session/EditorSession.h"

namespace qv::test {

// Drives the tool-bar actions on a library opened through the fixtures. It answers file dialogs,
// action dialogs and result boxes through m_driver in the order they appear.
class TEditActionsTest : public TEditorTestBase {
  Q_OBJECT
 private:
  TMainToolBar* Bar() const { return m_window->ToolBar(); }
  // Get fills x and y with the entry's offset and returns its graphic. -1 stands for no graphic,
  // so a missing entry fails the width check instead of being dereferenced.
  int EntryWidth(int index) const {
    int32_t x = 0, y = 0;
    const auto graphic = Session().GameImages->Get(index, x, y);
    return graphic ? graphic->Width() : -1;
  }

  // A 5-entry library of 12 × 9 sprites at a bit count, opened.
  void OpenFive(int bits = 24, int margin = 0) {
    // The fixtures give entry i the offset (i, -i); changeAnOffset relies on this when it expects
    // (3, -3) for entry 3.
    QVERIFY(MakeLibrary(Lib("a.wil"), TImageType::t_Wil, bits, 5, 12, 9, margin));
    Open(Lib("a.wil"));
    QVERIFY(Session().GameImages);
  }

 private slots:
  void init() { BaseInit(); }
  void cleanup() { BaseCleanup(); }

  // mode is the placement item (0 overwrite, 1 insert, 2 append), and cell is the selected entry.
  // count is the expected number of entries, and placed is where the 20-wide picture lands, or -1
  // on failure. For example, append with cell 1 lands at 5, after the five entries; insert at 1
  // pushes the old 12-wide entry to 2. Overwriting cell 7 of 5 entries fails and keeps 5.
  void importOnePicture_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("cell");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("placed");
    QTest::addColumn<QString>("message");
    QTest::newRow("overwrite") << 0 << 1 << 5 << 1 << "图片导入成功 ！！！";
    QTest::newRow("overwrite last") << 0 << 4 << 5 << 4 << "图片导入成功 ！！！";
    QTest::newRow("insert") << 1 << 1 << 6 << 1 << "图片导入成功 ！！！";
    QTest::newRow("append") << 2 << 1 << 6 << 5 << "图片导入成功 ！！！";
    QTest::newRow("overwrite beyond the end") << 0 << 7 << 5 << -1 << "图片导入失败 ！！！";
  }

  void importOnePicture() {
    QFETCH(int, mode);
    QFETCH(int, cell);
    QFETCH(int, count);
    QFETCH(int, placed);
    QFETCH(QString, message);
    OpenFive();
    QVERIFY(WritePicture(Lib("pic.png"), 20, 10, 3));
    m_window->Grid()->SelectCell(cell, 0);
    // The file dialog comes first, then the import dialog, then the result box.
    m_driver.ExpectFile(QLib("pic.png"));
    m_driver.Expect([mode](QWidget* w) {
      auto* dialog = qobject_cast<TfrmInPutDlg*>(w);
      QVERIFY(dialog);
      QVERIFY(dialog->RadioGroup1->isHidden());  // compression is for Pak only
      dialog->EditX->setValue(3);
      dialog->EditY->setValue(-4);
      dialog->RadioGroup->SetItemIndex(mode);
      dialog->BitBtnOK->click();
    });
    m_driver.ExpectMessage();
    QVERIFY(ClickAndDrive(Bar()->ToolButtonAdd));
    QCOMPARE(m_driver.Messages(), QStringList({message}));
    QCOMPARE(Session().GameImages->ImageCount(), count);
    // The expected grid row count is count / 10 + 1, so both 5 and 6 entries give one row.
    QCOMPARE(m_window->Grid()->RowCount(), count / 10 + 1);
    if (placed >= 0) {
      QCOMPARE(EntryWidth(placed), 20);
      QCOMPARE(Session().GameImages->GetPoint(placed), (TPoint{3, -4}));
      if (mode == 1)
        QCOMPARE(EntryWidth(placed + 1), 12);
    }
    QVERIFY(!Session().boBusy);
  }

  // A two-entry Pak shows the compression choice, which a Wil hides; placement item 2 appends at
  // index 2.
  void importIntoAPakOffersCompression() {
    QVERIFY(MakeLibrary(Lib("p.Pak"), TImageType::t_Kestrovel, 8, 2, 12, 9, 0, "kestrovel"));
    Open(Lib("p.Pak"), QStringLiteral("kestrovel"));
    QVERIFY(Session().GameImages);
    QVERIFY(WritePicture(Lib("pic.bmp"), 64, 64, 5));
    m_driver.ExpectFile(QLib("pic.bmp"));
    m_driver.Expect([](QWidget* w) {
      auto* dialog = qobject_cast<TfrmInPutDlg*>(w);
      QVERIFY(dialog->RadioGroup1->isVisible());
      dialog->RadioGroup->SetItemIndex(2);
      dialog->RadioGroup1->SetItemIndex(1);  // "压缩"
      dialog->BitBtnOK->click();
    });
    m_driver.ExpectMessage();
    QVERIFY(ClickAndDrive(Bar()->ToolButtonAdd));
    QCOMPARE(m_driver.Messages(), QStringList({"图片导入成功 ！！！"}));
    auto* pak = dynamic_cast<TKestrovel*>(Session().GameImages.get());
    QVERIFY(pak);
    const TPakImageHead* head = pak->GetImageInfo(2);
    QVERIFY(head);
    QVERIFY(head->DataLength > 0);  // stored compressed
    QCOMPARE(EntryWidth(2), 64);
  }

  // An unreadable picture fails right after the file choice with no import dialog, and the count
  // stays at 5.
  void importOfAnUnreadablePictureFails() {
    OpenFive();
    std::ofstream(Lib("bad.png")) << "not a picture at all";
    m_driver.ExpectFile(QLib("bad.png"));
    m_driver.ExpectMessage();
    QVERIFY(ClickAndDrive(Bar()->ToolButtonAdd));
    QCOMPARE(m_driver.Messages(), QStringList({"图片导入失败 ！！！"}));
    QCOMPARE(Session().GameImages->ImageCount(), 5);
  }

  void cancelledImportKeepsTheLibraryAndTheStatusLine() {
    OpenFive();
    m_window->Grid()->SelectCell(2, 0);
    const QString line = m_window->Status()->Text(3);
    // The file dialog is answered with no name. No message box is queued, and pane 3 must keep its
    // text.
    m_driver.ExpectFile(QString(), true);
    QVERIFY(ClickAndDrive(Bar()->ToolButtonAdd));
    QCOMPARE(Session().GameImages->ImageCount(), 5);
    QCOMPARE(m_window->Status()->Text(3), line);
  }

  // filter indexes the save dialog's name filters; file is the name expected on disk. bits is the
  // depth read back: BMP keeps the 16-bit source, while PNG and TGA give 24, with 32 counted as
  // 24.
  void exportOneEntry_data() {
    QTest::addColumn<int>("filter");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("bits");
    QTest::newRow("png") << 0 << "00002.PNG"
                         << "图片导出成功 ！！！" << 24;
    QTest::newRow("bmp") << 1 << "00002.BMP"
                         << "图片导出成功！！！" << 16;
    QTest::newRow("tga") << 2 << "00002.TGA"
                         << "图片导出成功 ！！！" << 24;
  }

  void exportOneEntry() {
    QFETCH(int, filter);
    QFETCH(QString, file);
    QFETCH(QString, message);
    QFETCH(int, bits);
    OpenFive(16);
    m_window->Grid()->SelectCell(2, 0);
    const QString folder = m_dir->path() + QStringLiteral("/libs");
    m_driver.Expect([&](QWidget* w) {
      auto* dialog = qobject_cast<QFileDialog*>(w);
      QVERIFY(dialog);
      QCOMPARE(dialog->windowTitle(), QString::fromUtf8("保存为图片文件"));
      dialog->selectNameFilter(dialog->nameFilters().at(filter));
      // Whatever is typed, the file is named after the entry number.
      TypeFileName(dialog, folder + QStringLiteral("/picture.png"));
      QMetaObject::invokeMethod(dialog, "accept");
    });
    m_driver.ExpectMessage();
    QVERIFY(ClickAndDrive(Bar()->ToolButtonSaveBMP));
    QCOMPARE(m_driver.Messages(), QStringList({message}));
    TDIB written;
    // The file is read back with ifAuto and must keep the 12 × 9 size of the source entry.
    QVERIFY(LoadImageFile((folder + "/" + file).toStdString(), written, TImageFormat::ifAuto));
    QCOMPARE(written.Width(), 12);
    QCOMPARE(written.Height(), 9);
    QCOMPARE(written.BitCount() == 32 ? 24 : written.BitCount(), bits);
    QVERIFY(!QFile::exists(folder + QStringLiteral("/picture.png")));
  }

  void exportOfAnUndecodableEntryFails() {
    // An 8-bit Wzl with two 40 × 40 entries.
    QVERIFY(MakeLibrary(Lib("c.wzl"), TImageType::t_Wzl, 8, 2, 40, 40));
    {
      // Compress entry 1, then spoil its zlib stream.
      auto library = OpenLibrary(Lib("c.wzl"));
      QVERIFY(library);
      TDIB dib = Sprite(40, 40, 16, 1);
      library->BeginUpdate(1);
      QVERIFY(library->Replace(-1, dib, 0, 0, true, nullptr));
      library->EndUpdate();
      // The offset points past entry 1's header to the start of its stored data. The library
      // object is destroyed before the file is reopened for writing.
      const int32_t offset = library->m_Images[1]->OffSet + TWzlImageHead::kSize;
      library.reset();
      std::fstream f(Lib("c.wzl"), std::ios::in | std::ios::out | std::ios::binary);
      f.seekp(offset);
      // 24 fill bytes overwrite the start of the compressed data, so decoding the entry fails.
      const std::string junk(24, '\xA5');
      f.write(junk.data(), static_cast<std::streamsize>(junk.size()));
    }
    Open(Lib("c.wzl"));
    m_window->Grid()->SelectCell(1, 0);
    m_driver.Expect([&](QWidget* w) {
      auto* dialog = qobject_cast<QFileDialog*>(w);
      TypeFileName(dialog, m_dir->path() + QStringLiteral("/libs/x.png"));
      QMetaObject::invokeMethod(dialog, "accept");
    });
    m_driver.ExpectMessage();
    QVERIFY(ClickAndDrive(Bar()->ToolButtonSaveBMP));
    QCOMPARE(m_driver.Messages(), QStringList({"图片导出失败 ！！！"}));
  }

  // Entry 3 proposes the fixtures' offset (3, -3). The new offset must reach the file, which a
  // fresh OpenLibrary checks.
  void changeAnOffset() {
    OpenFive();
    m_window->Grid()->SelectCell(3, 0);
    m_driver.Expect([](QWidget* w) {
      auto* dialog = qobject_cast<TfrmXYDlg*>(w);
      QCOMPARE(dialog->EditX->value(), 3);
      QCOMPARE(dialog->EditY->value(), -3);
      dialog->EditX->setValue(-17);
      dialog->EditY->setValue(250);
      dialog->BitBtnOK->click();
    });
    m_driver.ExpectMessage();
    QVERIFY(ClickAndDrive(Bar()->ToolButtonXY));
    QCOMPARE(m_driver.Messages(), QStringList({"图片坐标修改成功 ！！！"}));
    QCOMPARE(OpenLibrary(Lib("a.wil"))->GetPoint(3), (TPoint{-17, 250}));
    // The status line shows the new offset at once.
    QCOMPARE(m_window->Status()->Text(3),
             QString::fromUtf8("序号:00003 宽:12 高:9 偏移坐标:-17,250"));

    m_driver.Expect([](QWidget* w) {
      auto* dialog = qobject_cast<TfrmXYDlg*>(w);
      dialog->EditX->setValue(1);
      // Close discards the edit: no message box comes up, and the file keeps (-17, 250).
      dialog->BitBtnClose->click();
    });
    QVERIFY(ClickAndDrive(Bar()->ToolButtonXY));
    QCOMPARE(OpenLibrary(Lib("a.wil"))->GetPoint(3), (TPoint{-17, 250}));
  }

  // With margin 2, each 12-wide sprite has 2 blank columns on each side. Optimising keeps one on
  // the left, so the width drops to 8 + 1 = 9 and the X offset moves from 0 to 1; Y moves from 0
  // to 1 as well.
  void optimiseOneAndAll() {
    OpenFive(24, 2);
    m_window->Grid()->SelectCell(0, 0);
    m_driver.ExpectMessage();
    QVERIFY(ClickAndDrive(Bar()->RzToolButtonChangeImageSize));
    // One blank column is kept on the left, none on the right.
    QCOMPARE(EntryWidth(0), 9);
    QCOMPARE(Session().GameImages->GetPoint(0), (TPoint{1, 1}));
    m_driver.ExpectMessage();
    QVERIFY(ClickAndDrive(Bar()->RzToolButtonChangeImageSizeAll));
    m_driver.ExpectMessage();
    // The first "all" pass optimises entries 1 to 4 and reports 4. The second finds nothing left
    // and reports failure.
    QVERIFY(ClickAndDrive(Bar()->RzToolButtonChangeImageSizeAll));
    QCOMPARE(m_driver.Messages(),
             QStringList({"优化成功 ！！！", "优化成功(4)！！！", "优化失败 ！！！"}));
    QCOMPARE(EntryWidth(4), 9);
    QVERIFY(!Session().boBusy);
  }

  // One row per tool-button caption; the row name is the caption itself.
  void everyActionIsRefusedWhileBusy_data() {
    QTest::addColumn<QString>("caption");
    for (const char* caption :
         {"打开", "新建", "密码管理", "密码更改", "导入", "导出", "批量导入", "批量导出", "坐标",
          "删除", "数据转换", "关闭文件", "优化", "优化所有"}) {
      QTest::newRow(caption) << QString::fromUtf8(caption);
    }
  }

  // Each action is clicked while boBusy is set. Nothing may come up, boBusy stays set, the library
  // stays open and the file bytes stay the same as the snapshot taken before.
  void everyActionIsRefusedWhileBusy() {
    QFETCH(QString, caption);
    OpenFive(24, 2);
    QToolButton* button = Bar()->ButtonByCaption(caption);
    QVERIFY(button);
    const std::vector<uint8_t> before = [&] {
      std::ifstream in(Lib("a.wil"), std::ios::binary);
      return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
    }();
    Session().boBusy = true;
    // Anything that would come up is answered, so a failure cannot hang.
    for (int i = 0; i < 3; ++i)
      m_driver.Expect([](QWidget* w) { w->close(); });
    button->click();
    // Three closing handlers and a 100 ms wait give any window the chance to appear. Pending must
    // still be 3.
    QTest::qWait(100);
    QCOMPARE(m_driver.Pending(), 3);  // nothing came up
    QVERIFY(Session().boBusy);
    Session().boBusy = false;
    QVERIFY(Session().GameImages);
    std::ifstream in(Lib("a.wil"), std::ios::binary);
    QVERIFY(std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {}) == before);
    // Clear drops the unused handlers before the next row.
    m_driver.Clear();
  }
};

static TRegisterTest<TEditActionsTest> s_register;

}  // namespace qv::test

#include "EditActionsTest.moc"
