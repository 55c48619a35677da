// "撤销" and "重做": where the buttons sit, their keys, their tooltips naming
// the step, when they are disabled, what the window shows afterwards, and
// the refusal when another program changed the library.
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include "EditorFixtures.h"
#include "EditorTestBase.h"
#include "EditorTests.h"
#include "app/EditActions.h"
#include "app/MainToolBar.h"
#include "app/MainWindow.h"
#include "app/StatusPanes.h"
#include "app/ThumbnailGrid.h"
#include "app/UndoActions.h"
#include "ops/EditHistory.h"
#include "session/EditorSession.h"

namespace qv::test {

class TUndoRedoTest : public TEditorTestBase {
  Q_OBJECT
 private:
  TMainToolBar* Bar() const { return m_window->ToolBar(); }
  QToolButton* UndoButton() const { return Bar()->ToolButtonUndo; }
  QToolButton* RedoButton() const { return Bar()->ToolButtonRedo; }

  // Five 12 × 9 sprites inside a blank border of 2, so "优化" crops them;
  // entry 1 chosen.
  void OpenFive() {
    QVERIFY(MakeLibrary(Lib("a.wil"), TImageType::t_Wil, 16, 5, 12, 9, 2));
    Open(Lib("a.wil"));
    QVERIFY(Session().GameImages);
    m_window->Grid()->SelectCell(1, 0);
    Activate();
  }
  // The main window has the keyboard again (a message box took it).
  void Activate() {
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window));
  }
  std::vector<std::vector<uint8_t>> Files() const {
    return {ReadAll(Lib("a.wil")), ReadAll(Lib("a.WIX"))};
  }
  // "优化" on the chosen entry, answered.
  void Crop() {
    m_driver.ExpectMessage();
    QVERIFY(ClickAndDrive(Bar()->RzToolButtonChangeImageSize));
    Activate();
  }
  void Key(Qt::Key key, Qt::KeyboardModifiers modifiers) {
    QTest::keyClick(m_window->Grid(), key, modifiers);
  }

 private slots:
  void init() { BaseInit(); }
  void cleanup() { BaseCleanup(); }

  void buttonsFollowTheExistingOnes() {
    const QList<QAction*> actions = Bar()->actions();
    const auto place = [&](QToolButton* button) {
      for (int i = 0; i < actions.size(); ++i) {
        if (Bar()->widgetForAction(actions[i]) == button)
          return i;
      }
      return -1;
    };
    QCOMPARE(UndoButton()->text(), QString::fromUtf8("撤销"));
    QCOMPARE(RedoButton()->text(), QString::fromUtf8("重做"));
    QCOMPARE(place(UndoButton()), place(Bar()->ToolButtonClose) + 1);
    QCOMPARE(place(RedoButton()), place(Bar()->ToolButtonClose) + 2);
    QCOMPARE(UndoButton()->shortcut(), QKeySequence(QStringLiteral("Ctrl+Z")));
    QCOMPARE(RedoButton()->shortcut(), QKeySequence(QStringLiteral("Ctrl+Y")));
    // Nothing to take back without a library, nor right after opening one.
    QVERIFY(!UndoButton()->isEnabled());
    QVERIFY(!RedoButton()->isEnabled());
    OpenFive();
    QVERIFY(!UndoButton()->isEnabled());
    QCOMPARE(UndoButton()->toolTip(), QString::fromUtf8("撤销 (Ctrl+Z)"));
  }

  void keysTakeBackAndMakeAgain_data() {
    QTest::addColumn<int>("redoKey");
    QTest::addColumn<int>("redoModifiers");
    QTest::newRow("Ctrl+Y") << int(Qt::Key_Y) << int(Qt::ControlModifier);
    QTest::newRow("Ctrl+Shift+Z") << int(Qt::Key_Z) << int(Qt::ControlModifier | Qt::ShiftModifier);
  }

  void keysTakeBackAndMakeAgain() {
    QFETCH(int, redoKey);
    QFETCH(int, redoModifiers);
    OpenFive();
    const auto before = Files();
    const QString spriteBefore = m_window->Status()->Text(3);
    Crop();
    const auto cropped = Files();
    QVERIFY(cropped != before);
    QTRY_VERIFY(UndoButton()->isEnabled());
    QVERIFY(!RedoButton()->isEnabled());
    QCOMPARE(UndoButton()->toolTip(), QString::fromUtf8("撤销 优化 (Ctrl+Z)"));

    Key(Qt::Key_Z, Qt::ControlModifier);
    QTRY_VERIFY(Files() == before);
    // The window shows the entry as it is again: its full size and offset.
    QCOMPARE(m_window->Status()->Text(3), spriteBefore);
    QVERIFY(!UndoButton()->isEnabled());
    QVERIFY(RedoButton()->isEnabled());
    QCOMPARE(RedoButton()->toolTip(), QString::fromUtf8("重做 优化 (Ctrl+Y, Ctrl+Shift+Z)"));

    Key(static_cast<Qt::Key>(redoKey), static_cast<Qt::KeyboardModifiers>(redoModifiers));
    QTRY_VERIFY(Files() == cropped);
    QVERIFY(m_window->Status()->Text(3) != spriteBefore);
    QVERIFY(UndoButton()->isEnabled());
    QVERIFY(!RedoButton()->isEnabled());
    QVERIFY(m_driver.Messages().size() == 1);  // only "优化" spoke
    QVERIFY(!Session().boBusy);
  }

  // A narrow window keeps the last buttons in the tool bar's overflow menu;
  // their keys still work there, and once they show again the keys are not
  // taken twice.
  void keysWorkFromTheOverflowMenu() {
    OpenFive();
    const auto before = Files();
    Crop();
    const auto cropped = Files();
    QTRY_VERIFY(UndoButton()->isEnabled());
    for (const int width : {700, 1900}) {
      m_window->resize(width, m_window->height());
      QTRY_COMPARE(UndoButton()->isVisible(), width > 1500);
      Activate();
      // A shown button clicks itself a moment after its key (as a click
      // looks); the stand-in at once.
      Key(Qt::Key_Z, Qt::ControlModifier);
      QTRY_VERIFY2(Files() == before, qPrintable(QString::number(width)));
      QTRY_VERIFY(RedoButton()->isEnabled());
      Key(Qt::Key_Y, Qt::ControlModifier);
      QTRY_VERIFY2(Files() == cropped, qPrintable(QString::number(width)));
      QTRY_VERIFY(UndoButton()->isEnabled());
    }
    // "退出" too, the last of the buttons that were there before.
    m_window->resize(700, m_window->height());
    QTRY_VERIFY(!Bar()->ToolButtonClose->isVisible());
    Activate();
    Key(Qt::Key_Q, Qt::ControlModifier);
    QTRY_VERIFY(!m_window->isVisible());
  }

  void buttonsTakeBackSeveralStepsInOrder() {
    OpenFive();
    const auto start = Files();
    Crop();
    const auto cropped = Files();
    const QString croppedLine = m_window->Status()->Text(3);
    // An offset change, as a drag in the anchor view makes it.
    m_window->Actions().MoveOffset(3, -4);
    const auto moved = Files();
    QVERIFY(moved != cropped);
    QCOMPARE(m_window->Undo().History().UndoSteps(), size_t{2});
    QCOMPARE(UndoButton()->toolTip(), QString::fromUtf8("撤销 坐标 (Ctrl+Z)"));
    QTRY_VERIFY(UndoButton()->isEnabled());

    UndoButton()->click();
    QVERIFY(Files() == cropped);
    QCOMPARE(m_window->Status()->Text(3), croppedLine);
    QCOMPARE(RedoButton()->toolTip(), QString::fromUtf8("重做 坐标 (Ctrl+Y, Ctrl+Shift+Z)"));
    QCOMPARE(UndoButton()->toolTip(), QString::fromUtf8("撤销 优化 (Ctrl+Z)"));
    UndoButton()->click();
    QVERIFY(Files() == start);
    RedoButton()->click();
    QVERIFY(Files() == cropped);
    // A new edit: what was taken back cannot be made again.
    m_window->Actions().MoveOffset(0, 1);
    QTRY_VERIFY(UndoButton()->isEnabled());
    QVERIFY(!RedoButton()->isEnabled());
  }

  void disabledWhileBusy() {
    OpenFive();
    Crop();
    QTRY_VERIFY(UndoButton()->isEnabled());
    const auto cropped = Files();
    Session().boBusy = true;
    QTRY_VERIFY(!UndoButton()->isEnabled());
    Key(Qt::Key_Z, Qt::ControlModifier);
    m_window->Undo().Undo();  // as a click that got through
    QVERIFY(Files() == cropped);
    Session().boBusy = false;
    QTRY_VERIFY(UndoButton()->isEnabled());
  }

  void closingOrOpeningForgetsTheHistory() {
    OpenFive();
    Crop();
    QTRY_VERIFY(UndoButton()->isEnabled());
    m_window->CloseLibrary();
    QVERIFY(!UndoButton()->isEnabled());
    QCOMPARE(UndoButton()->toolTip(), QString::fromUtf8("撤销 (Ctrl+Z)"));
    Open(Lib("a.wil"));
    m_window->Grid()->SelectCell(2, 0);
    Crop();
    QTRY_VERIFY(UndoButton()->isEnabled());
    Open(Lib("a.wil"));
    QVERIFY(!UndoButton()->isEnabled());
    QVERIFY(!m_window->Undo().History().CanUndo());
  }

  void refusesWhenAnotherProgramChangedTheLibrary() {
    OpenFive();
    Crop();
    QTRY_VERIFY(UndoButton()->isEnabled());
    // Another program appends an entry.
    QVERIFY(AppendSprite(Lib("a.wil"), 20, 4, 16, 9, 0, {5, 5}));
    const auto outside = Files();
    m_driver.ExpectMessage();
    QVERIFY(RunAndDrive([&] { UndoButton()->click(); }));
    QCOMPARE(m_driver.Messages().last(), QString::fromUtf8(kUndoChangedOutside));
    QVERIFY(Files() == outside);
    // The library shows what the other program wrote.
    QCOMPARE(Session().GameImages->ImageCount(), 6);
    QCOMPARE(m_window->Grid()->RowCount(), 1);
    QVERIFY(!UndoButton()->isEnabled());
    QVERIFY(!RedoButton()->isEnabled());
  }
};

static TRegisterTest<TUndoRedoTest> s_register;

}  // namespace qv::test

#include "UndoRedoTest.moc"
