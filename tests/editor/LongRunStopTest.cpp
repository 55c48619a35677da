// Stopping long runs from the editor: a stopped batch import or "优化所有"
// leaves the library files byte for byte as they were, a stopped export
// keeps the files it wrote and counts them.
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "EditorFixtures.h"
#include "EditorTestBase.h"
#include "EditorTests.h"
#include "app/MainToolBar.h"
#include "app/MainWindow.h"
#include "app/PreviewPane.h"
#include "app/ThumbnailGrid.h"
#include "dialogs/ButtonEdit.h"
#include "dialogs/ChangePasswordDlg.h"
#include "dialogs/ConvertDlg.h"
#include "dialogs/InPutManyDlg.h"
#include "dialogs/OutPutDlg.h"
#include "dialogs/RadioGroup.h"
#include "session/EditorSession.h"

namespace qv::test {

namespace {

// Clicks a stop button once a progress bar has moved past a few items, so
// the run is stopped in its middle.
class TStopper : public QObject {
 public:
  // A 0 ms timer runs the check on every pass of the event loop, including the passes the long run
  // makes while it works.
  TStopper(QProgressBar* bar, QPushButton* stop) : m_bar(bar), m_stop(stop) {
    m_timer.setInterval(0);
    connect(&m_timer, &QTimer::timeout, this, [this] {
      // At least 3 items done puts the stop in the middle of the run; the enabled and visible
      // checks keep it from clicking before the button can act. Once it clicks, the timer stops,
      // so it clicks at most once.
      if (m_bar->value() >= 3 && m_stop->isEnabled() && m_stop->isVisible()) {
        m_seenAt = m_bar->value();
        m_stop->click();
        m_timer.stop();
      }
    });
    m_timer.start();
  }
  // Gives the bar value at the moment of the click, or -1 if the stopper never clicked.
  int SeenAt() const { return m_seenAt; }

 private:
  QProgressBar* m_bar;
  QPushButton* m_stop;
  QTimer m_timer;
  int m_seenAt = -1;
};

}  // namespace

class TLongRunStopTest : public TEditorTestBase {
  Q_OBJECT
 private:
  // A Wil library is its data file plus an index with the same stem and a .WIX extension, e.g.
  // "a.wil" gives Lib("a.wil") and Lib("a.WIX"); other kinds are one file. A name with no dot
  // keeps its whole name as the stem, since rfind gives npos.
  std::vector<std::string> LibraryFiles(TImageType type, const std::string& name) const {
    std::vector<std::string> files{Lib(name)};
    if (type == TImageType::t_Wil)
      files.push_back(Lib(name.substr(0, name.rfind('.')) + ".WIX"));
    return files;
  }

 private slots:
  void init() { BaseInit(); }
  void cleanup() { BaseCleanup(); }

  void stoppedRunsLeaveTheLibraryAsItWas_data() {
    QTest::addColumn<QString>("run");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("message");
    const QString imported = QString::fromUtf8("批量导入已停止，资源文件未改变 ！！！");
    const QString cropped = QString::fromUtf8("优化已停止，资源文件未改变 ！！！");
    // Kind is cast to TImageType. Kind 0 is t_Wil and gets an .wil name; kind 3 gets an .Pak name.
    QTest::newRow("import into wil") << "import" << 0 << imported;
    QTest::newRow("import into pak") << "import" << 3 << imported;
    QTest::newRow("optimise all of wil") << "optimise" << 0 << cropped;
    QTest::newRow("optimise all of pak") << "optimise" << 3 << cropped;
  }

  void stoppedRunsLeaveTheLibraryAsItWas() {
    QFETCH(QString, run);
    QFETCH(int, kind);
    QFETCH(QString, message);
    const auto type = static_cast<TImageType>(kind);
    const std::string name = type == TImageType::t_Wil ? "a.wil" : "a.Pak";
    // Entries with blank margins, so that every one of them can be cropped.
    QVERIFY(MakeLibrary(Lib(name), type, 16, 40, 12, 9, 2));
    // The files' bytes are snapshotted in the same order LibraryFiles returns them, so before[i]
    // pairs with files[i] below.
    std::vector<std::vector<uint8_t>> before;
    for (const std::string& file : LibraryFiles(type, name))
      before.push_back(ReadAll(file));
    // For t_Kestrovel the library is opened with the password "kestrovel"; other kinds get an
    // empty password.
    Open(Lib(name), type == TImageType::t_Kestrovel ? QStringLiteral("kestrovel") : QString());
    QVERIFY(Session().GameImages);
    std::unique_ptr<TStopper> stopper;
    if (run == QLatin1String("import")) {
      QDir().mkpath(QLib("pics"));
      // Twenty 8 × 8 pictures named 00.png to 19.png; the padding turns 5 into "05".
      for (int i = 0; i < 20; ++i)
        QVERIFY(WritePicture(
            Lib(QStringLiteral("pics/%1.png").arg(i, 2, 10, QLatin1Char('0')).toStdString()), 8, 8,
            i));
      TfrmInPutManyDlg* dialog = m_window->Forms().frmInPutManyDlg;
      m_driver.Expect([&](QWidget*) {
        dialog->EditFileDir->SetText(QLib("pics"));
        // The stopper is made here, just before OK, so its timer starts with the run and watches
        // this dialog's own bar and stop button.
        stopper = std::make_unique<TStopper>(dialog->ProgressBar, dialog->BitBtnStop);
        dialog->BitBtnOK->click();
      });
      m_driver.ExpectMessage();
      QVERIFY(ClickAndDrive(m_window->ToolBar()->ToolButtonAddMany));
    } else {
      TPreviewPane* preview = m_window->Preview();
      stopper = std::make_unique<TStopper>(preview->ProgressBar(), preview->StopButton());
      m_driver.ExpectMessage();
      QVERIFY(ClickAndDrive(m_window->ToolBar()->RzToolButtonChangeImageSizeAll));
      // After the run the preview hides its stop button again.
      QVERIFY(!preview->StopButton()->isVisible());
    }
    // At least 3 means the run had started; an upper bound of 20 means it stopped before its last
    // item.
    QVERIFY2(stopper->SeenAt() >= 3 && stopper->SeenAt() < 20,
             qPrintable(QString::number(stopper->SeenAt())));
    // Only the stop message is shown; no success or failure box follows it.
    QCOMPARE(m_driver.Messages(), QStringList({message}));
    const std::vector<std::string> files = LibraryFiles(type, name);
    for (size_t i = 0; i < files.size(); ++i)
      QVERIFY2(ReadAll(files[i]) == before[i], files[i].c_str());
    // The library in the window holds what the files hold.
    QCOMPARE(Session().GameImages->ImageCount(), 40);
    int32_t x = 0, y = 0;
    QCOMPARE(Session().GameImages->Get(5, x, y)->Width(), 12);
    // The busy flag is cleared after a stopped run, so other actions are no longer refused.
    QVERIFY(!Session().boBusy);
  }

  void stoppedConversionAndPasswordChange_data() {
    QTest::addColumn<bool>("convert");
    QTest::newRow("conversion") << true;
    QTest::newRow("password change") << false;
  }

  void stoppedConversionAndPasswordChange() {
    QFETCH(bool, convert);
    // The conversion reads a Wil source; the password change works on a Pak.
    const std::string source = Lib(convert ? "s.wil" : "p.Pak");
    QVERIFY(MakeLibrary(source, convert ? TImageType::t_Wil : TImageType::t_Kestrovel, 16, 40));
    const std::vector<uint8_t> before = ReadAll(source);
    std::unique_ptr<TStopper> stopper;
    if (convert) {
      TfrmConvertDlg* dialog = m_window->Forms().frmConvertDlg;
      m_driver.Expect([&](QWidget*) {
        dialog->RadioGroup->Button(0)->click();  // "Wil -> Pak"
        dialog->EditFileDir->SetText(QString::fromStdString(source));
        dialog->EditSaveDir->SetText(QLib("t.Pak"));
        stopper = std::make_unique<TStopper>(dialog->ProgressBar, dialog->BitBtnStop);
        dialog->BitBtnOK->click();
        // OK is enabled again once the stopped run has returned, and the dialog is then dismissed
        // by hand.
        QVERIFY(dialog->BitBtnOK->isEnabled());
        dialog->reject();
      });
      m_driver.ExpectMessage();
      QVERIFY(ClickAndDrive(m_window->ToolBar()->ToolButtonConvertData));
      QCOMPARE(m_driver.Messages(), QStringList({"转换已停止，没有生成新文件 ！！！"}));
      // A stopped conversion removes or never writes its target, so t.Pak does not exist.
      QVERIFY(!QFile::exists(QLib("t.Pak")));
    } else {
      Open(source, QStringLiteral("kestrovel"));
      TFrmChangePassword* dialog = m_window->Forms().FrmChangePassword;
      m_driver.Expect([&](QWidget*) {
        dialog->EditPassword->setText(QStringLiteral("new"));
        // The box is left unchecked, so the original file is the only copy the test checks.
        dialog->CheckBoxBack->setChecked(false);
        stopper = std::make_unique<TStopper>(dialog->ProgressBar, dialog->BitBtnStop);
        dialog->BitBtnOK->click();
        dialog->reject();
      });
      m_driver.ExpectMessage();
      QVERIFY(ClickAndDrive(m_window->ToolBar()->ToolButtonChangePassWord));
      QCOMPARE(m_driver.Messages(), QStringList({"修改已停止，原文件未改变！！！"}));
      // The old password still opens the source, so the stopped change did not re-encrypt it.
      QVERIFY(OpenLibrary(source, "kestrovel"));
    }
    QVERIFY2(stopper->SeenAt() >= 3 && stopper->SeenAt() < 40,
             qPrintable(QString::number(stopper->SeenAt())));
    QVERIFY(ReadAll(source) == before);
    QVERIFY(!Session().boBusy);
  }

  void aStoppedExportKeepsItsFilesAndCountsThem() {
    // 3000 small 4 × 4 entries make the export long enough to be stopped before it ends.
    QVERIFY(MakeLibrary(Lib("a.wil"), TImageType::t_Wil, 16, 3000, 4, 4));
    QDir().mkpath(QLib("out"));
    Open(Lib("a.wil"));
    m_window->Grid()->SelectCell(0, 0);
    TfrmOutPutDlg* dialog = m_window->Forms().frmOutPutDlg;
    m_driver.Expect([&](QWidget*) {
      dialog->EditFileDir->SetText(QLib("out"));
      dialog->RadioGroupImageFormat->SetItemIndex(1);  // BMP: the quickest to write
      dialog->BitBtnOK2->click();
      // Stop is pressed as soon as OK2 returns, while the export is still counted as running.
      QVERIFY(dialog->BitBtnStop->isEnabled());
      dialog->BitBtnStop->click();
    });
    m_driver.ExpectMessage();
    QVERIFY(ClickAndDrive(m_window->ToolBar()->ToolButtonSaveManyBMP));
    QCOMPARE(m_driver.Messages().size(), 1);
    const QRegularExpressionMatch said =
        QRegularExpression(QString::fromUtf8("^导出已停止，已导出 (\\d+) 张图片 ！！！$"))
            .match(m_driver.Messages().first());
    QVERIFY2(said.hasMatch(), qPrintable(m_driver.Messages().first()));
    // The message's number is the count of files written, checked against the BMP files actually
    // in the folder.
    const int written = said.captured(1).toInt();
    QVERIFY(written < 3000);
    QCOMPARE(QDir(QLib("out")).entryList({QStringLiteral("*.BMP")}, QDir::Files).size(), written);
    // The dialog closes itself after the stop.
    QVERIFY(!dialog->isVisible());
    QVERIFY(!Session().boBusy);
  }
};

// A static TRegisterTest instance for this class; its constructor runs before main.
static TRegisterTest<TLongRunStopTest> s_register;

}  // namespace qv::test

#include "LongRunStopTest.moc"
