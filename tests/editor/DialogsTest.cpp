// The dialogs, driven from the tool bar as a user would: delete range,
// batch import and export, creation, conversion and the Pak passwords.
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <filesystem>
#include <fstream>

#include "EditorFixtures.h"
#include "EditorTestBase.h"
#include "EditorTests.h"
#include "app/MainToolBar.h"
#include "app/MainWindow.h"
#include "app/StatusPanes.h"
#include "app/ThumbnailGrid.h"
#include "dialogs/ButtonEdit.h"
#include "dialogs/ChangePasswordDlg.h"
#include "dialogs/ConvertDlg.h"
#include "dialogs/CreateDataDlg.h"
#include "dialogs/DelDlg.h"
#include "dialogs/InPutManyDlg.h"
#include "dialogs/IntEdit.h"
#include "dialogs/OutPutDlg.h"
#include "dialogs/PassWordManageDlg.h"
#include "dialogs/RadioGroup.h"
#include "session/EditorSession.h"

namespace qv::test {

// Each slot opens a dialog through its tool-bar button, as a user would. m_driver answers the
// windows that appear in the order their handlers were queued with Expect, ExpectFile and
// ExpectMessage, so the queueing order must match the order in which the action shows its windows.
class TDialogsTest : public TEditorTestBase {
  Q_OBJECT
 private:
  TMainToolBar* Bar() const { return m_window->ToolBar(); }

 private slots:
  // QtTest calls init before every test function and every data row, so each row starts from
  // BaseInit's fresh state.
  void init() { BaseInit(); }
  void cleanup() { BaseCleanup(); }

  // start and stop are typed into the dialog, and way picks the radio item: 0 removes and 1
  // blanks, as the row names say. count is the expected number of entries out of 10, and
  // selectAfter is the expected selection. For example, "clipped above" types 8..80, which removes
  // entries 8 and 9 and leaves 8. "clipped below" types -4..0, which removes only entry 0 and
  // leaves 9.
  void deleteOrBlankARange_data() {
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("stop");
    QTest::addColumn<int>("way");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("selectAfter");
    QTest::addColumn<QString>("message");
    QTest::newRow("remove the selected") << 2 << 3 << 0 << 8 << -1 << "图片删除成功 ！！！";
    QTest::newRow("clipped below") << -4 << 0 << 0 << 9 << 2 << "图片删除成功 ！！！";
    QTest::newRow("clipped above") << 8 << 80 << 0 << 8 << 2 << "图片删除成功 ！！！";
    QTest::newRow("start past stop") << 9 << 3 << 0 << 9 << 2 << "图片删除成功 ！！！";
    QTest::newRow("blank") << 1 << 3 << 1 << 10 << 2 << "图片删除成功 ！！！";
  }

  // Checks the count both in the session and in a fresh open of the file, so the deletion must
  // reach the disk and not only memory.
  void deleteOrBlankARange() {
    QFETCH(int, start);
    QFETCH(int, stop);
    QFETCH(int, way);
    QFETCH(int, count);
    QFETCH(int, selectAfter);
    QFETCH(QString, message);
    QVERIFY(MakeLibrary(Lib("a.wil"), TImageType::t_Wil, 8, 10));
    Open(Lib("a.wil"));
    // Entry 2 is selected first; rows whose range covers it and removes it expect the selection
    // cleared to -1.
    m_window->Grid()->SelectCell(2, 0);
    m_driver.Expect([&](QWidget* w) {
      auto* dialog = qobject_cast<TfrmDelDlg*>(w);
      QCOMPARE(dialog->EditX->value(), 2);  // the selected entry is proposed
      dialog->EditX->setValue(start);
      dialog->EditY->setValue(stop);
      dialog->RadioGroup->SetItemIndex(way);
      dialog->BitBtnOK->click();
    });
    // The handler above answers the delete dialog, and this one answers the result message box
    // that follows it.
    m_driver.ExpectMessage();
    QVERIFY(ClickAndDrive(Bar()->ToolButtonDel));
    QCOMPARE(m_driver.Messages(), QStringList({message}));
    QCOMPARE(Session().GameImages->ImageCount(), count);
    QCOMPARE(OpenLibrary(Lib("a.wil"))->ImageCount(), count);
    QCOMPARE(Session().nSelectIndex, selectAfter);
    // With nothing selected, status pane 2 reads "0/<count>" and pane 3 is blank.
    if (selectAfter < 0) {
      QCOMPARE(m_window->Status()->Text(2), QStringLiteral("0/%1").arg(count));
      QCOMPARE(m_window->Status()->Text(3), QString());
    }
    // Blanking keeps all 10 entries, so entry 2 is still there to read back.
    if (way == 1) {
      int32_t x = 0, y = 0;
      QCOMPARE(Session().GameImages->Get(2, x, y)->Width(), 1);  // blank entries read as 1 × 1
    }
  }

  // The folder holds a .png, a .bmp and a .tga plus a Placements subfolder of offset text files.
  // All three pictures are appended after the two existing entries, giving 5.
  void batchImportAppendsAFolder() {
    QVERIFY(MakeLibrary(Lib("a.wzl"), TImageType::t_Wzl, 8, 2));
    QDir().mkpath(QLib("pics/Placements"));
    QVERIFY(WritePicture(Lib("pics/00002.png"), 10, 10, 1));
    QVERIFY(WritePicture(Lib("pics/00001.bmp"), 11, 10, 2));
    QVERIFY(WritePicture(Lib("pics/a.tga"), 12, 10, 3));
    // The offsets file is named after a picture's base name, with X on the first line and Y on the
    // second. The test expects them on entry 2, the first appended slot.
    std::ofstream(Lib("pics/Placements/00001.txt")) << "7\n-8\n";
    Open(Lib("a.wzl"));
    m_driver.Expect([&](QWidget* w) {
      auto* dialog = qobject_cast<TfrmInPutManyDlg*>(w);
      QVERIFY(dialog->RadioGroup2->isHidden());  // compression is for Pak only
      dialog->EditFileDir->SetText(QLib("pics"));
      dialog->BitBtnOK->click();
    });
    m_driver.ExpectMessage();
    QVERIFY(ClickAndDrive(Bar()->ToolButtonAddMany));
    QCOMPARE(m_driver.Messages(), QStringList({"图片导入成功 ！！！"}));
    QCOMPARE(Session().GameImages->ImageCount(), 5);
    QCOMPARE(Session().GameImages->GetPoint(2), (TPoint{7, -8}));  // 00001.bmp comes first
    // After the run, the title carries the processed/total counter.
    QCOMPARE(m_window->Forms().frmInPutManyDlg->windowTitle(),
             QString::fromUtf8("批量导入图片(3/3)"));
    // Five entries still fit in one grid row.
    QCOMPARE(m_window->Grid()->RowCount(), 1);

    // An empty folder imports nothing and says so.
    QDir().mkpath(QLib("empty"));
    m_driver.Expect([&](QWidget* w) {
      auto* dialog = qobject_cast<TfrmInPutManyDlg*>(w);
      dialog->EditFileDir->SetText(QLib("empty"));
      dialog->BitBtnOK->click();
    });
    m_driver.ExpectMessage();
    QVERIFY(ClickAndDrive(Bar()->ToolButtonAddMany));
    QCOMPARE(m_driver.Messages().last(), QString::fromUtf8("图片导入失败 ！！！"));
    // The failed import leaves the count at 5.
    QCOMPARE(Session().GameImages->ImageCount(), 5);
  }

  // Only widget state is checked here; no library is opened. RadioGroup1 chooses what is imported,
  // and RadioGroup3 chooses how it is placed.
  void batchImportChoicesSwitchTheFields() {
    TfrmInPutManyDlg* dialog = m_window->Forms().frmInPutManyDlg;
    dialog->RadioGroup1->Button(3)->click();  // "空图片"
    dialog->RadioGroup3->Button(0)->click();  // append
    // Importing empty entries turns the count label into an amount field and disables the folder
    // field and GroupBox4.
    QCOMPARE(dialog->RzLabel1->text(), QString::fromUtf8("添加张数:"));
    QVERIFY(!dialog->EditFileDir->isEnabled());
    QVERIFY(!dialog->GroupBox4->isEnabled());
    dialog->RadioGroup1->Button(2)->click();  // "坐标" forces overwrite
    // Item 2 forces RadioGroup3 to item 2 and locks it. Picking item 0 afterwards unlocks it and
    // restores the picture-folder label.
    QCOMPARE(dialog->RadioGroup3->ItemIndex(), 2);
    QVERIFY(!dialog->RadioGroup3->isEnabled());
    QCOMPARE(dialog->RzLabel->text(), QString::fromUtf8("坐标所在文件夹:"));
    dialog->RadioGroup1->Button(0)->click();
    QCOMPARE(dialog->RzLabel->text(), QString::fromUtf8("图片所在文件夹:"));
    QVERIFY(dialog->RadioGroup3->isEnabled());
  }

  // Thirty 16-bit entries with entry 5 selected, so the dialog proposes the range 5..29. While its
  // workers run, Close is disabled, boBusy is set and reject is refused. When they finish, the
  // dialog closes itself and reports.
  void batchExportPollsItsWorkersAndClosesItself() {
    QVERIFY(MakeLibrary(Lib("a.wil"), TImageType::t_Wil, 16, 30));
    QDir().mkpath(QLib("out"));
    Open(Lib("a.wil"));
    m_window->Grid()->SelectCell(5, 0);
    TfrmOutPutDlg* dialog = m_window->Forms().frmOutPutDlg;
    m_driver.Expect([&](QWidget* w) {
      // The dialog that comes up is the shared instance from Forms, so the second run below reuses
      // the same object.
      QCOMPARE(w, static_cast<QWidget*>(dialog));
      QCOMPARE(dialog->EditX->value(), 5);
      QCOMPARE(dialog->EditY->value(), 29);
      dialog->EditFileDir->SetText(QLib("out"));
      dialog->RadioGroupImageFormat->SetItemIndex(1);
      dialog->BitBtnOK2->click();
      QVERIFY(!dialog->BitBtnClose->isEnabled());
      QVERIFY(Session().boBusy);
      dialog->reject();  // refused while the workers run
      QVERIFY(dialog->isVisible());
    });
    m_driver.ExpectMessage();
    QVERIFY(ClickAndDrive(Bar()->ToolButtonSaveManyBMP));
    QCOMPARE(m_driver.Messages(), QStringList({"图片导出成功 ！！！"}));
    QVERIFY(!dialog->isVisible());
    QVERIFY(!Session().boBusy);
    // Files are named by five-digit entry number with the .BMP extension of format item 1. Entry 4
    // lies outside 5..29 and is not written, and the offsets go into Placements.
    QVERIFY(QFile::exists(QLib("out/00005.BMP")));
    QVERIFY(QFile::exists(QLib("out/00029.BMP")));
    QVERIFY(!QFile::exists(QLib("out/00004.BMP")));
    QVERIFY(QFile::exists(QLib("out/Placements/00029.txt")));

    // A folder that does not exist is a failed export; the dialog stays.
    m_driver.Expect([&](QWidget*) {
      dialog->EditFileDir->SetText(QLib("nowhere"));
      dialog->BitBtnOK2->click();
      // The failure comes before any worker starts: right after the click boBusy is clear and OK
      // is enabled, so reject then closes the dialog.
      QVERIFY(!Session().boBusy);
      QVERIFY(dialog->BitBtnOK2->isEnabled());
      dialog->reject();
    });
    m_driver.ExpectMessage();
    QVERIFY(ClickAndDrive(Bar()->ToolButtonSaveManyBMP));
    QCOMPARE(m_driver.Messages().last(), QString::fromUtf8("图片导出失败 ！！！"));
  }

  // kind is the create dialog's radio item (0 Wil, 2 Wzl, 3 Pak; 1 is refused), and bitItem is the
  // bit-count item. file is one name, or "typed|made" when the typed name differs from the file
  // created. bits is the bit count the new library reports. Wzl and Pak report 8 even though
  // bitItem is set on the hidden group.
  void createEachKind_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("bitItem");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("bits");
    QTest::newRow("wil 16") << 0 << 1 << "new.Wil"
                            << "创建Wil文件" << 16;
    QTest::newRow("wzl") << 2 << 3 << "new.Wzl"
                         << "创建Wzl文件" << 8;
    QTest::newRow("pak") << 3 << 0 << "new.Pak"
                         << "创建Pak文件" << 8;
    // A name typed without an extension gets the kind's own.
    QTest::newRow("wzl typed bare") << 2 << 0 << "bare|bare.Wzl"
                                    << "创建Wzl文件" << 8;
    QTest::newRow("pak typed bare") << 3 << 0 << "bare|bare.Pak"
                                    << "创建Pak文件" << 8;
  }

  void createEachKind() {
    QFETCH(int, kind);
    QFETCH(int, bitItem);
    QFETCH(QString, file);
    QFETCH(QString, title);
    QFETCH(int, bits);
    // "typed|made", or one name for both.
    const QString typed = file.section(QLatin1Char('|'), 0, 0);
    file = file.section(QLatin1Char('|'), -1);
    m_driver.Expect([&](QWidget* w) {
      auto* dialog = qobject_cast<TFrmCreateData*>(w);
      dialog->RadioGroup->Button(1)->click();  // Wis cannot be created
      QVERIFY(!dialog->BitBtnOK->isEnabled());
      dialog->RadioGroup->Button(kind)->click();
      QVERIFY(dialog->BitBtnOK->isEnabled());
      // The bit-count group is visible only for Wil, and GroupBox1 only for Pak.
      QCOMPARE(dialog->RadioGroupBitCount->isVisible(), kind == 0);
      QCOMPARE(dialog->GroupBox1->isVisible(), kind == 3);
      dialog->RadioGroupBitCount->SetItemIndex(bitItem);
      dialog->EditPassWord->setText(QStringLiteral("pw"));
      dialog->BitBtnOK->click();
    });
    // The creation dialog is followed by a file dialog whose title names the kind being created.
    m_driver.Expect([&](QWidget* w) {
      auto* dialog = qobject_cast<QFileDialog*>(w);
      QCOMPARE(dialog->windowTitle(), title);
      TypeFileName(dialog, QLib(typed.toStdString()));
      QMetaObject::invokeMethod(dialog, "accept");
    });
    m_driver.ExpectMessage();
    QVERIFY(ClickAndDrive(Bar()->ToolButtonCreateFile));
    QCOMPARE(m_driver.Messages(), QStringList({"创建成功 ！！！"}));
    // Every kind is reopened with the password typed in the dialog and must hold no entries.
    auto library = OpenLibrary(Lib(file.toStdString()), "pw");
    QVERIFY(library);
    QCOMPARE(library->ImageCount(), 0);
    QCOMPARE(library->BitCount(), bits);
    // No library was opened earlier in this test, and creating one leaves GameImages null.
    QVERIFY(!Session().GameImages);  // the new file is not opened
  }

  // item is the convert dialog's radio item. The source extension is lower case, while the target
  // carries the capitalised extension the dialog appends.
  void convertEachPair_data() {
    QTest::addColumn<int>("item");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("target");
    QTest::newRow("wil to pak") << 0 << "s.wil"
                                << "s.Pak";
    QTest::newRow("wis to pak") << 1 << "s.wis"
                                << "s.Pak";
    QTest::newRow("wzl to pak") << 2 << "s.wzl"
                                << "s.Pak";
    QTest::newRow("wil to wzl") << 3 << "s.wil"
                                << "s.Wzl";
  }

  void convertEachPair() {
    QFETCH(int, item);
    QFETCH(QString, source);
    QFETCH(QString, target);
    const std::string src = Lib(source.toStdString());
    // Item 1 needs a Wis source from MakeWis; item 2 needs a Wzl, and the others a 16-bit Wil,
    // each with 7 entries.
    if (item == 1) {
      QVERIFY(MakeWis(src, 7));
    } else {
      QVERIFY(MakeLibrary(src, item == 2 ? TImageType::t_Wzl : TImageType::t_Wil, 16, 7));
    }
    // The main window may have the source open meanwhile.
    Open(src);
    QVERIFY(Session().GameImages);
    TfrmConvertDlg* dialog = m_window->Forms().frmConvertDlg;
    m_driver.Expect([&](QWidget*) {
      dialog->RadioGroup->Button(item)->click();
      // With item 3 (a Wzl target) GroupBox1 is hidden; with the Pak targets it shows.
      QCOMPARE(dialog->GroupBox1->isVisible(), item != 3);
      dialog->EditFileDir->SetText(QString::fromStdString(src));
      dialog->RadioGroup->Button(item)->click();  // re-extends the target name
      dialog->EditSaveDir->SetText(QLib(target.toStdString()));
      dialog->EditPassWord->setText(QString());  // the default password then
      dialog->BitBtnOK->click();
      // The title already reads 7/7 once click returns, so the conversion has finished by then.
      QCOMPARE(dialog->windowTitle(), QString::fromUtf8("数据转换(7/7)"));
      dialog->reject();
    });
    m_driver.ExpectMessage();
    QVERIFY(ClickAndDrive(Bar()->ToolButtonConvertData));
    QCOMPARE(m_driver.Messages(), QStringList({"转换成功 ！！！"}));
    // The empty password field means the target opens with the default password. Entry 6 keeps the
    // (6, -6) offset the fixtures gave it.
    auto converted = OpenLibrary(Lib(target.toStdString()), "kestrovel");
    QVERIFY(converted);
    QCOMPARE(converted->ImageCount(), 7);
    QCOMPARE(converted->GetPoint(6), (TPoint{6, -6}));
    // The source stays open in the session, unchanged at 7 entries.
    QCOMPARE(QString::fromStdString(Session().GameImages->FileName()), QString::fromStdString(src));
    QCOMPARE(Session().GameImages->ImageCount(), 7);
  }

  // A source that does not exist gives the failure message, writes no target and leaves OK enabled
  // for another try.
  void convertReportsAMissingSource() {
    TfrmConvertDlg* dialog = m_window->Forms().frmConvertDlg;
    m_driver.Expect([&](QWidget*) {
      dialog->EditFileDir->SetText(QLib("missing.wzl"));
      dialog->EditSaveDir->SetText(QLib("missing.Pak"));
      dialog->BitBtnOK->click();
      dialog->reject();
    });
    m_driver.ExpectMessage();
    QVERIFY(ClickAndDrive(Bar()->ToolButtonConvertData));
    QCOMPARE(m_driver.Messages(), QStringList({"转换失败 ！！！"}));
    QVERIFY(!QFile::exists(QLib("missing.Pak")));
    QVERIFY(dialog->BitBtnOK->isEnabled());
  }

  // The list starts with two entries, and Three.Pak exists on disk for the add button's file
  // dialog to pick.
  void passwordListIsEditedAndSaved() {
    TPakPasswordList& list = Session().PakPasswords;
    list.Items = {{"Data/One.Pak", "one"}, {"Two.Pak", "two"}};
    std::ofstream(Lib("Three.Pak")) << "x";
    TFrmPassword* dialog = m_window->Forms().FrmPassword;
    m_driver.Expect([&](QWidget*) {
      // Row 0 holds the column headers, so two entries make 3 rows.
      QCOMPARE(dialog->StringGridPak->rowCount(), 3);
      QCOMPARE(dialog->StringGridPak->item(0, 1)->text(), QString::fromUtf8("文件"));
      // The add button's file dialog is answered by ExpectFile, which appends a fourth row.
      dialog->ButtonPasswordAdd->click();  // answered by the next handler
      QCOMPARE(dialog->StringGridPak->rowCount(), 4);
      QCOMPARE(dialog->StringGridPak->item(3, 0)->text(), QStringLiteral("4"));
      // Clearing row 2's password makes that entry save with the default password, as the expected
      // Two.Pak line shows.
      dialog->StringGridPak->item(2, 2)->setText(QString());
      dialog->ButtonPasswordOK->click();
    });
    m_driver.ExpectFile(QLib("Three.Pak"));
    QVERIFY(ClickAndDrive(Bar()->ToolButtonPassWord));
    QVERIFY(!dialog->isVisible());
    QCOMPARE(dialog->StringGridPak->item(3, 0)->text(), QStringLiteral("2"));  // renumbered
    // OK writes AppDir()/Pak.txt with one "path|password" line per entry, in grid order. The added
    // file gets the default password too.
    std::ifstream in(AppDir() + "/Pak.txt");
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
      lines.push_back(line);
    QCOMPARE(lines, std::vector<std::string>({"Data/One.Pak|one", "Two.Pak|kestrovel",
                                              Lib("Three.Pak") + "|kestrovel"}));
  }

  // The list holds one entry, and loading an oversized file must leave both it and the grid
  // unchanged.
  void passwordListThatCannotBeReadIsSaid() {
    TPakPasswordList& list = Session().PakPasswords;
    list.Items = {{"Two.Pak", "two"}};
    // Larger than any password list is allowed to be: refused before reading.
    std::ofstream(Lib("huge.txt")) << "x";
    // 17u << 20 is 17,825,792 bytes, the 17 MiB the comment above refers to.
    std::filesystem::resize_file(Lib("huge.txt"), 17u << 20);
    TFrmPassword* dialog = m_window->Forms().FrmPassword;
    m_driver.Expect([&](QWidget*) {
      dialog->ButtonPasswordLoadFile->click();  // answered by the next two handlers
      // The grid still shows only the header row plus Two.Pak.
      QCOMPARE(dialog->StringGridPak->rowCount(), 2);
      QCOMPARE(dialog->StringGridPak->item(1, 1)->text(), QStringLiteral("Two.Pak"));
      dialog->reject();
    });
    m_driver.ExpectFile(QLib("huge.txt"));
    QString details;
    // The message handler stores the box's details text, which must name the refused file.
    m_driver.ExpectMessage(&details);
    QVERIFY(ClickAndDrive(Bar()->ToolButtonPassWord));
    QCOMPARE(m_driver.Messages(), QStringList({"文件打开失败 ！！！"}));
    QVERIFY(details.contains(QLib("huge.txt")));
    QCOMPARE(list.Items.size(), size_t{1});
  }

  // A Kestrovel library of four 8-bit 12 × 9 entries with password "old". The list entry differs
  // from the file's path in folder and letter case, yet opening it brings no prompt.
  void pakPasswordIsChanged() {
    QVERIFY(MakeLibrary(Lib("p.Pak"), TImageType::t_Kestrovel, 8, 4, 12, 9, 0, "old"));
    Session().PakPasswords.Items = {{"elsewhere/P.PAK", "old"}};
    Open(Lib("p.Pak"));  // the list knows it: no prompt
    QVERIFY(Session().GameImages);
    TFrmChangePassword* dialog = m_window->Forms().FrmChangePassword;
    m_driver.Expect([&](QWidget*) {
      dialog->EditPassword->setText(QStringLiteral("new"));
      dialog->BitBtnOK->click();
      QVERIFY(dialog->isVisible());  // the dialog stays open
      dialog->reject();
    });
    m_driver.ExpectMessage();
    QVERIFY(ClickAndDrive(Bar()->ToolButtonChangePassWord));
    QCOMPARE(m_driver.Messages(), QStringList({"修改完成！！！"}));
    // The list entry gets the new password and the old file is kept beside it as .bak. After that
    // the library opens with the new password and no longer with the old one.
    QCOMPARE(Session().PakPasswords.Items.at(0).sPassWord, std::string("new"));
    QVERIFY(QFile::exists(QLib("p.Pak.bak")));
    QVERIFY(OpenLibrary(Lib("p.Pak"), "new"));
    QVERIFY(!OpenLibrary(Lib("p.Pak"), "old"));

    // Not a Pak library: refused with its own message.
    QVERIFY(MakeLibrary(Lib("a.wil"), TImageType::t_Wil, 8, 1));
    Open(Lib("a.wil"));
    m_driver.Expect([&](QWidget*) {
      dialog->BitBtnOK->click();
      dialog->reject();
    });
    m_driver.ExpectMessage();
    QVERIFY(ClickAndDrive(Bar()->ToolButtonChangePassWord));
    // A Wil library reports its own refusal and does not prompt.
    QCOMPARE(m_driver.Messages().last(), QString::fromUtf8("必须是Pak补丁才可以改密码！！！"));
  }
};

static TRegisterTest<TDialogsTest> s_register;

}  // namespace qv::test

#include "DialogsTest.moc"
