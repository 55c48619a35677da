// The editor and a library it may only view: a damaged library opens with
// its reason and the repair action, every change is refused with the
// reason, repairing rebuilds the index; a library changed by another
// program is not overwritten but read again; creating over an existing
// file asks first.
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>
#include <cstdio>
#include <fstream>
#include <iterator>

#include "EditorFixtures.h"
#include "EditorTestBase.h"
#include "EditorTests.h"
#include "app/MainToolBar.h"
#include "app/MainWindow.h"
#include "app/StatusPanes.h"
#include "app/ThumbnailGrid.h"
#include "dialogs/CreateDataDlg.h"
#include "dialogs/RadioGroup.h"
#include "session/EditorSession.h"
#include "util/ByteIO.h"

namespace qv::test {

namespace {

// Reads the whole file as raw bytes; a missing file gives an empty vector, since the stream fails
// and the iterator range is empty.
std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Replaces the file with exactly these bytes; the temporary stream is closed at the end of the
// statement, so the bytes are on disk before the next read.
void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

class TLibrarySafetyTest : public TEditorTestBase {
  Q_OBJECT
 private:
  TMainToolBar* Bar() const { return m_window->ToolBar(); }

  // The next modal window is a message box: its text and details are kept.
  void ExpectBox(QString& text, QString& details) {
    // The strings are captured by reference and filled when the box appears, so callers pass
    // locals that stay alive until they drive the window; clicking Ok closes the box so the driven
    // operation can finish.
    m_driver.Expect([&text, &details](QWidget* w) {
      auto* box = qobject_cast<QMessageBox*>(w);
      QVERIFY(box);
      text = box->text();
      details = box->detailedText();
      box->button(QMessageBox::Ok)->click();
    });
  }

 private slots:
  void init() { BaseInit(); }
  void cleanup() { BaseCleanup(); }

  // A 25-entry library is opened after its index is cut short, then every change action is tried,
  // then repair is run and the full library is checked.
  void damagedLibraryIsViewedRefusedAndRepaired() {
    const std::string path = Lib("a.wil"), index = Lib("a.WIX");
    QVERIFY(MakeLibrary(path, TImageType::t_Wil, 16, 25));
    // The index lost its tail: it still counts 25 entries but holds 10.
    std::vector<uint8_t> bytes = ReadBytes(index);
    // Cut to 48 + 4 × 10 = 88 bytes, which the test expects to leave ten readable entries while
    // the kept count still says 25.
    bytes.resize(48 + 4 * 10);
    WriteBytes(index, bytes);
    // Snapshots of both files, so the refusals below can be shown to write nothing.
    const auto data = ReadBytes(path), cut = ReadBytes(index);

    QString text, details;
    ExpectBox(text, details);
    QVERIFY(RunAndDrive([&] { m_window->OpenImageFile(QLib("a.wil")); }));
    QCOMPARE(text, QString::fromUtf8("文件已损坏，只能查看 ！！！"));
    QVERIFY2(details.contains(QStringLiteral("cut short")), qPrintable(details));
    QVERIFY(details.contains(QString::fromUtf8("修复")));
    QVERIFY(Session().GameImages);
    QCOMPARE(Session().GameImages->ImageCount(), 10);  // what the index holds is shown
    // Status pane 5 carries the damage reason for as long as the library is damaged; it is cleared
    // again after the repair.
    QVERIFY(m_window->Status()->Text(5).contains(QStringLiteral("cut short")));
    QVERIFY(Bar()->ToolButtonRepair->isEnabled());

    // Every change is refused with the reason; nothing is written.
    m_window->Grid()->SelectCell(1, 0);
    // Each button opens its own refusal box, so a new handler is registered on every pass.
    for (QToolButton* button :
         {Bar()->ToolButtonAdd, Bar()->ToolButtonAddMany, Bar()->ToolButtonXY, Bar()->ToolButtonDel,
          Bar()->RzToolButtonChangeImageSize, Bar()->RzToolButtonChangeImageSizeAll}) {
      ExpectBox(text, details);
      QVERIFY2(ClickAndDrive(button), qPrintable(button->text()));
      QCOMPARE(text, QString::fromUtf8("文件只读，不能修改 ！！！"));
      QVERIFY2(details.contains(QStringLiteral("cut short")), qPrintable(details));
    }
    QVERIFY(ReadBytes(path) == data);
    QVERIFY(ReadBytes(index) == cut);

    // "修复" walks the data file and gets all 25 entries back.
    ExpectBox(text, details);
    QVERIFY(ClickAndDrive(Bar()->ToolButtonRepair));
    QCOMPARE(text, QString::fromUtf8("索引修复成功 ！！！"));
    QVERIFY2(details.contains(QStringLiteral("a.WIX.bak")), qPrintable(details));
    QVERIFY(Session().GameImages);
    QCOMPARE(Session().GameImages->ImageCount(), 25);
    // An empty damage reason marks the library as sound after the rebuild.
    QCOMPARE(Session().GameImages->DamageReason(), std::string());
    QCOMPARE(m_window->Status()->Text(5), QString());
    QVERIFY(!Bar()->ToolButtonRepair->isEnabled());
    // 25 entries take 3 rows, in line with openEachKind, where 10 entries give 2 rows and 9 give
    // 1.
    QCOMPARE(m_window->Grid()->RowCount(), 3);
    // The cut index is kept as a .bak copy before the rebuilt index replaces it.
    QVERIFY(ReadBytes(index + ".bak") == cut);
    // The fixture gives entry i the offset (i, -i). Entry 24 lies past the ten entries the cut
    // index held, so its point shows it was rebuilt from the data file.
    QCOMPARE(Session().GameImages->GetPoint(24), (TPoint{24, -24}));
  }

  // A sound library leaves repair disabled and pane 5 empty, which shows that those states come
  // from damage alone.
  void soundLibraryOffersNoRepair() {
    QVERIFY(MakeLibrary(Lib("b.wil"), TImageType::t_Wil, 8, 3));
    Open(Lib("b.wil"));
    QVERIFY(Session().GameImages);
    QVERIFY(!Bar()->ToolButtonRepair->isEnabled());
    QCOMPARE(m_window->Status()->Text(5), QString());
  }

  void changedOnDiskIsReadAgainNotOverwritten() {
    const std::string path = Lib("c.wil");
    // Six 12 × 9 entries; the trailing 2 gives them the blank margin that lets the size change
    // below crop them.
    QVERIFY(MakeLibrary(path, TImageType::t_Wil, 16, 6, 12, 9, 2));
    Open(path);
    QVERIFY(Session().GameImages);
    // Another program deletes two entries meanwhile.
    {
      // The block ends the second library's lifetime before the editor acts, so the editor sees
      // only the finished change on disk.
      auto other = OpenLibrary(path);
      QVERIFY(other && other->Delete(0, 1, {}));
    }
    const auto changed = ReadBytes(path);
    m_window->Grid()->SelectCell(0, 0);
    QString text, details;
    ExpectBox(text, details);
    QVERIFY(ClickAndDrive(Bar()->RzToolButtonChangeImageSize));
    QCOMPARE(text, QString::fromUtf8("优化失败 ！！！"));
    QVERIFY2(details.contains(QStringLiteral("changed by another program")), qPrintable(details));
    // The editor's refused write leaves the other program's bytes as they are; 6 entries less the
    // two deleted leaves the 4 checked below.
    QVERIFY(ReadBytes(path) == changed);
    QVERIFY(Session().GameImages);
    QCOMPARE(Session().GameImages->ImageCount(), 4);  // shown as it now is
    QCOMPARE(m_window->Grid()->RowCount(), 1);
  }

  void creatingOverAFileAsksFirst() {
    const std::string path = Lib("d.Wil");
    QVERIFY(MakeLibrary(path, TImageType::t_Wil, 8, 4));
    const auto before = ReadBytes(path);
    // The first pass declines the overwrite and the second accepts it; the same file is used for
    // both.
    for (const bool replace : {false, true}) {
      m_driver.Expect([](QWidget* w) {
        auto* dialog = qobject_cast<TFrmCreateData*>(w);
        QVERIFY(dialog);
        // Radio button 0 chooses the kind of library to create.
        dialog->RadioGroup->Button(0)->click();
        dialog->BitBtnOK->click();
      });
      m_driver.Expect([&](QWidget* w) {
        auto* dialog = qobject_cast<QFileDialog*>(w);
        QVERIFY(dialog);
        TypeFileName(dialog, QString::fromStdString(path));
        // Queued, so accept runs from the event loop after this handler returns rather than inside
        // it.
        QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
      });
      QString question;
      m_driver.Expect([&question, replace](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        QVERIFY(box);
        question = box->text();
        box->button(replace ? QMessageBox::Yes : QMessageBox::No)->click();
      });
      if (!replace) {
        // Declined: the dialog stays; it is cancelled.
        m_driver.Expect([](QWidget* w) {
          auto* dialog = qobject_cast<QFileDialog*>(w);
          QVERIFY(dialog);
          dialog->reject();
        });
      } else {
        m_driver.ExpectMessage();
      }
      QVERIFY(ClickAndDrive(Bar()->ToolButtonCreateFile));
      QVERIFY2(question.contains(QStringLiteral("d.Wil")), qPrintable(question));
      if (!replace) {
        QVERIFY(ReadBytes(path) == before);
      } else {
        QCOMPARE(m_driver.Messages().last(), QString::fromUtf8("创建成功 ！！！"));
        // Replacing the file yields a new library with no entries.
        QCOMPARE(OpenLibrary(path)->ImageCount(), 0);
      }
    }
  }
};

// A static TRegisterTest instance for this class; its constructor runs before main.
static TRegisterTest<TLibrarySafetyTest> s_register;

}  // namespace qv::test

#include "LibrarySafetyTest.moc"
