// The preview as a workbench: zoom, background, the anchor view and its
// offset changes by drag and keys, the animation strip, and the preview
// faults that once showed stale pictures.
#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>
#include <cmath>

#include "EditorFixtures.h"
#include "EditorTestBase.h"
#include "EditorTests.h"
#include "app/AnimationStrip.h"
#include "app/MainToolBar.h"
#include "app/MainWindow.h"
#include "app/PreviewCanvas.h"
#include "app/PreviewPane.h"
#include "app/StatusPanes.h"
#include "app/ThumbnailGrid.h"
#include "dialogs/InPutDlg.h"
#include "dialogs/IntEdit.h"
#include "dialogs/RadioGroup.h"
#include "session/EditorSession.h"

namespace qv::test {

namespace {

// Presses at one point, moves in a few steps to another and releases.
void Drag(QWidget* widget, QPoint from, QPoint to) {
  // The move is split into four steps of a quarter each, computed from the start point rather than
  // added up, so the fourth step lands exactly on to and the release happens where the last move
  // ended.
  QTest::mousePress(widget, Qt::LeftButton, {}, from);
  for (int step = 1; step <= 4; ++step)
    QTest::mouseMove(widget, from + (to - from) * step / 4);
  QTest::mouseRelease(widget, Qt::LeftButton, {}, to);
}

// Integer halves: a rect at Left 10 with Width 12 gives x 16, and an odd width rounds the centre
// towards Left.
QPoint Centre(const TViewRect& r) {
  return {r.Left + r.Width / 2, r.Top + r.Height / 2};
}

}  // namespace

// Every slot below runs between init and cleanup, which hand over to the shared base, so each case
// opens its own library through OpenWith or Open.
class TPreviewWorkbenchTest : public TEditorTestBase {
  Q_OBJECT
 private:
  TPreviewPane* Preview() const { return m_window->Preview(); }
  TPreviewCanvas* Canvas() const { return m_window->Preview()->Canvas(); }
  // Converting to RGB32 makes every grabbed pixel opaque (alpha 0xFF), which is why picture pixels
  // are OR'd with 0xFF000000 before they are compared with a shot.
  QImage Shot() const { return Canvas()->grab().toImage().convertToFormat(QImage::Format_RGB32); }

  // A library of count 12 × 9 sprites (entry i at offset (i, -i)), opened,
  // its cell selected.
  void OpenWith(int count, int select, TImageType type = TImageType::t_Wil) {
    // Only t_Wzl gets the .wzl name; the offset tests read the library back as Lib("a.wil"), so
    // they depend on the default type.
    const std::string path = Lib(type == TImageType::t_Wzl ? "a.wzl" : "a.wil");
    QVERIFY(MakeLibrary(path, type, 24, count, 12, 9));
    Open(path);
    QVERIFY(Session().GameImages);
    // The entry index is split into column select % 10 and row select / 10, so entry 12 would
    // become cell (2, 1) and entries below 10 stay in row 0.
    m_window->Grid()->SelectCell(select % 10, select / 10);
  }
  // Key clicks that reach the main window's shortcuts need it to be the active window, so every
  // keyboard test calls this before it types.
  void ActivateWindow() {
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window));
  }

 private slots:
  void init() { BaseInit(); }
  void cleanup() { BaseCleanup(); }

  void zoomLevelsChangeTheDrawnSize_data() {
    QTest::addColumn<int>("zoom");
    // Each zoom becomes one row named after it, such as "4x", and the test below runs once per
    // row.
    for (int zoom : {1, 2, 4, 16})
      QTest::newRow(qPrintable(QStringLiteral("%1x").arg(zoom))) << zoom;
  }

  void zoomLevelsChangeTheDrawnSize() {
    QFETCH(int, zoom);
    OpenWith(5, 1);
    Preview()->SetZoom(zoom);
    const TViewRect rect = Canvas()->View().SpriteRect();
    QCOMPARE(rect.Width, 12 * zoom);
    QCOMPARE(rect.Height, 9 * zoom);
    // Every sprite pixel is a zoom × zoom square of its own colour.
    const QImage shot = Shot();
    const QImage& picture = Preview()->Picture();
    for (const QPoint& p : {QPoint(0, 0), QPoint(5, 4), QPoint(11, 8)}) {
      const QRgb colour = picture.pixel(p) | 0xFF000000u;
      const int x = rect.Left + p.x() * zoom, y = rect.Top + p.y() * zoom;
      QCOMPARE(shot.pixel(x, y), colour);
      QCOMPARE(shot.pixel(x + zoom - 1, y + zoom - 1), colour);
    }
    // The zoom combo must show the same level, with a multiplication sign and not the letter x.
    QCOMPARE(Preview()->ZoomBox()->currentText(), QStringLiteral("%1×").arg(zoom));
  }

  void zoomFollowsTheKeysAndTheWheel() {
    OpenWith(5, 1);
    ActivateWindow();
    struct TStep {
      std::function<void()> Do;
      int Zoom;
    };
    QWidget* grid = m_window->Grid();
    // The steps run in order and each expects the zoom left by the one before: 1 goes to 2 with
    // Ctrl+=, to 3 with Ctrl++, back to 2 with Ctrl+-, to 1 with Ctrl+0, and to 2 again with the
    // wheel.
    const TStep steps[] = {
        {[&] { QTest::keyClick(grid, Qt::Key_Equal, Qt::ControlModifier); }, 2},
        {[&] { QTest::keyClick(grid, Qt::Key_Plus, Qt::ControlModifier); }, 3},
        {[&] { QTest::keyClick(grid, Qt::Key_Minus, Qt::ControlModifier); }, 2},
        {[&] { QTest::keyClick(grid, Qt::Key_0, Qt::ControlModifier); }, 1},
        {[&] {
           // An angle delta of 120 is one notch of the wheel turned away from the user; the event
           // is sent straight to the canvas with Ctrl held, not through the grid like the keys.
           QWheelEvent wheel(QPointF(50, 50), Canvas()->mapToGlobal(QPointF(50, 50)), QPoint(),
                             QPoint(0, 120), Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase,
                             false);
           QApplication::sendEvent(Canvas(), &wheel);
         },
         2},
    };
    for (const TStep& step : steps) {
      step.Do();
      QCOMPARE(Preview()->Zoom(), step.Zoom);
      QCOMPARE(Preview()->ZoomBox()->currentText(), QStringLiteral("%1×").arg(step.Zoom));
    }
  }

  void backgroundsFillWhatTheSpriteLeaves_data() {
    QTest::addColumn<int>("background");
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<QRgb>("corner");
    // The colour column is used only by the picked row; the others pass an invalid QColor. Pixel
    // (1, 1) is expected to lie outside the centred sprite, so it shows the background alone.
    QTest::newRow("checkerboard") << 0 << QColor() << qRgb(0xcc, 0xcc, 0xcc);
    QTest::newRow("black") << 1 << QColor() << qRgb(0, 0, 0);
    QTest::newRow("white") << 2 << QColor() << qRgb(255, 255, 255);
    QTest::newRow("picked") << 3 << QColor(10, 200, 30) << qRgb(10, 200, 30);
  }

  void backgroundsFillWhatTheSpriteLeaves() {
    QFETCH(int, background);
    QFETCH(QColor, colour);
    QFETCH(QRgb, corner);
    OpenWith(5, 1);
    // The row's number is cast straight to TPreviewBackground, so the rows' order matches the
    // values the combo box index is checked against.
    Preview()->SetBackground(static_cast<TPreviewBackground>(background), colour);
    QCOMPARE(Shot().pixel(1, 1), corner);
    QCOMPARE(Preview()->BackgroundBox()->currentIndex(), background);
  }

  void anchorViewPlacesTheSpriteAtItsOffset_data() {
    QTest::addColumn<int>("entry");
    QTest::addColumn<int>("zoom");
    QTest::newRow("entry 0 at 1x") << 0 << 1;
    QTest::newRow("entry 3 at 1x") << 3 << 1;
    QTest::newRow("entry 4 at 3x") << 4 << 3;
  }

  void anchorViewPlacesTheSpriteAtItsOffset() {
    QFETCH(int, entry);
    QFETCH(int, zoom);
    OpenWith(5, entry);
    Preview()->SetZoom(zoom);
    // Clicking the check box, rather than calling SetAnchor, also tests that the box is wired to
    // the anchor view.
    Preview()->AnchorCheck()->click();
    QVERIFY(Preview()->Anchor());
    const TPreviewView& view = Canvas()->View();
    const int ox = view.OriginX(), oy = view.OriginY();
    // Entry i is stored at offset (i, -i).
    QCOMPARE(view.SpriteRect(),
             (TViewRect{ox + entry * zoom, oy - entry * zoom, 12 * zoom, 9 * zoom}));
    const QImage shot = Shot();
    // A sprite pixel clear of the cross-hair's lines and ring is drawn where
    // the offset says.
    bool compared = false;
    // The search skips pixels on the cross-hair's vertical or horizontal line and those within 7
    // pixels of the origin; at entry 0 and 1x the whole first row and column are skipped that way.
    // compared proves at least one pixel was left to check.
    for (int y = 0; y < 9 && !compared; ++y) {
      for (int x = 0; x < 12 && !compared; ++x) {
        const int px = ox + (entry + x) * zoom, py = oy + (y - entry) * zoom;
        if (px == ox || py == oy || std::hypot(px - ox, py - oy) < 7)
          continue;
        QCOMPARE(shot.pixel(px, py), Preview()->Picture().pixel(x, y) | 0xFF000000u);
        compared = true;
      }
    }
    QVERIFY(compared);
    // The cross-hair marks the origin, well away from the sprite too.
    const QRgb mark = shot.pixel(ox, oy + 40);
    QVERIFY2(qRed(mark) > 200 && qGreen(mark) < 120, qPrintable(QString::number(mark, 16)));
  }

  void draggingInTheAnchorViewWritesTheOffset_data() {
    QTest::addColumn<int>("zoom");
    QTest::addColumn<QPoint>("drag");
    QTest::addColumn<bool>("escape");
    QTest::addColumn<QPoint>("offset");
    // Entry 2 is stored at (2, -2).
    QTest::newRow("1x") << 1 << QPoint(7, -3) << false << QPoint(9, -5);
    QTest::newRow("4x moves whole pixels") << 4 << QPoint(9, -6) << false << QPoint(4, -4);
    QTest::newRow("escape drops the drag") << 1 << QPoint(7, -3) << true << QPoint(2, -2);
  }

  void draggingInTheAnchorViewWritesTheOffset() {
    QFETCH(int, zoom);
    QFETCH(QPoint, drag);
    QFETCH(bool, escape);
    QFETCH(QPoint, offset);
    OpenWith(5, 2);
    Preview()->SetZoom(zoom);
    Preview()->SetAnchor(true);
    // The press starts at the sprite's centre, so it falls inside the sprite in the anchor view,
    // which makes it a move of the sprite rather than a pan.
    const QPoint from = Centre(Canvas()->View().SpriteRect());
    QTest::mousePress(Canvas(), Qt::LeftButton, {}, from);
    QTest::mouseMove(Canvas(), from + drag / 2);
    QTest::mouseMove(Canvas(), from + drag);
    if (escape)
      QTest::keyClick(Canvas(), Qt::Key_Escape);
    QTest::mouseRelease(Canvas(), Qt::LeftButton, {}, from + drag);
    const TPoint expected{offset.x(), offset.y()};
    // The offset is checked three ways: in the file reopened from disk, in the open session and in
    // the status text, whose number is written as five digits.
    QCOMPARE(OpenLibrary(Lib("a.wil"))->GetPoint(2), expected);
    QCOMPARE(Session().GameImages->GetPoint(2), expected);
    QCOMPARE(
        m_window->Status()->Text(3),
        QString::fromUtf8("序号:00002 宽:12 高:9 偏移坐标:%1,%2").arg(offset.x()).arg(offset.y()));
    QCOMPARE(Canvas()->View().SpriteRect().Left, Canvas()->View().OriginX() + offset.x() * zoom);
    QVERIFY(m_driver.Messages().isEmpty());  // a drag says nothing when it works
    QVERIFY(!Session().boBusy);
  }

  void draggingOutsideTheAnchorViewPans() {
    OpenWith(5, 2);
    // At 16× the 12 × 9 sprite is 192 × 144 pixels; whether that is taller than the canvas depends
    // on the window, so both outcomes are checked below.
    Preview()->SetZoom(16);  // 192 × 144: wider than nothing, taller than the pane
    const TViewRect before = Canvas()->View().SpriteRect();
    Drag(Canvas(), Centre(before), Centre(before) + QPoint(0, -30));
    const TViewRect after = Canvas()->View().SpriteRect();
    // Dragging without the anchor view must leave the stored offset as it was.
    QCOMPARE(OpenLibrary(Lib("a.wil"))->GetPoint(2), (TPoint{2, -2}));
    if (before.Height > Canvas()->height()) {
      QCOMPARE(after.Top, before.Top - 30);
    } else {
      QCOMPARE(after, before);  // a sprite that fits stays centred
    }
  }

  void ctrlArrowsMoveTheSprite_data() {
    QTest::addColumn<bool>("anchor");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QPoint>("offset");
    const int ctrl = Qt::ControlModifier, shift = Qt::ShiftModifier;
    // Ctrl+Left moves one pixel, (2, -2) to (1, -2); Shift adds ten, so Ctrl+Shift+Down takes y
    // from -2 to 8.
    QTest::newRow("left") << true << int(Qt::Key_Left) << ctrl << QPoint(1, -2);
    QTest::newRow("down by ten") << true << int(Qt::Key_Down) << (ctrl | shift) << QPoint(2, 8);
    // Without the anchor view Ctrl + arrow stays the grid's.
    QTest::newRow("plain view") << false << int(Qt::Key_Left) << ctrl << QPoint(2, -2);
  }

  void ctrlArrowsMoveTheSprite() {
    QFETCH(bool, anchor);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QPoint, offset);
    OpenWith(5, 2);
    Preview()->SetAnchor(anchor);
    ActivateWindow();
    // The keys are sent to the grid, and giving it focus first makes the test cover the
    // grid-focused case in which Ctrl + arrow must go to the sprite.
    m_window->Grid()->setFocus();
    QTest::keyClick(m_window->Grid(), static_cast<Qt::Key>(key),
                    static_cast<Qt::KeyboardModifiers>(modifiers));
    QCOMPARE(OpenLibrary(Lib("a.wil"))->GetPoint(2), (TPoint{offset.x(), offset.y()}));
  }

  void offsetsStopAtWhatTheFileHolds() {
    // Offsets are 16-bit: a nudge past the end stays at the end.
    OpenWith(2, 1);
    // The offset set here on the session is later read back from the file, so at the limits a
    // nudge must leave it as set.
    Session().GameImages->SetPoint(1, {32767, -32768});
    m_window->Grid()->SelectCell(1, 0);
    Preview()->SetAnchor(true);
    ActivateWindow();
    // Right would take x to 32768 and Up y to -32769, one past each end of the 16-bit range.
    QTest::keyClick(m_window->Grid(), Qt::Key_Right, Qt::ControlModifier);
    QTest::keyClick(m_window->Grid(), Qt::Key_Up, Qt::ControlModifier);
    QCOMPARE(OpenLibrary(Lib("a.wil"))->GetPoint(1), (TPoint{32767, -32768}));
  }

  void animationAdvancesOnATimerAndStopsAtPause() {
    OpenWith(8, 1);
    TThumbnailGrid* grid = m_window->Grid();
    TAnimationStrip* strip = Preview()->Strip();
    // Choosing cells 1 to 5 in the grid makes them the range to play.
    const QRect last = grid->visualRect(grid->model()->index(0, 5));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::ShiftModifier, last.center());
    QCOMPARE(strip->EditFrom->value(), 1);
    QCOMPARE(strip->EditTo->value(), 5);
    // 50 frames a second is one frame every 20 ms, so the seven frames below arrive well within
    // QTRY_VERIFY's waiting time.
    strip->EditFps->setValue(50);
    QList<int> frames;
    connect(strip, &TAnimationStrip::FrameDue, this, [&frames](int entry) { frames << entry; });
    strip->PlayButton->click();
    QVERIFY(strip->Playing());
    QCOMPARE(strip->PlayButton->text(), QString::fromUtf8("暂停"));
    QTRY_VERIFY(frames.size() >= 7);
    // After the last frame, 5, playing wraps to the first, 1.
    QCOMPARE(frames.mid(0, 7), QList<int>({1, 2, 3, 4, 5, 1, 2}));
    QVERIFY(Canvas()->View().Anchor());  // frames line up on their offsets
    strip->PlayButton->click();
    QVERIFY(!strip->Playing());
    const int seen = frames.size();
    // At 50 fps, 150 ms would bring about seven more frames if the timer were still running.
    QTest::qWait(150);
    QCOMPARE(frames.size(), seen);
    // The frame it stopped on is the chosen cell again.
    const int stopped = strip->Sequencer().Frame();
    QCOMPARE(Session().nSelectIndex, stopped);
    QCOMPARE(Preview()->ShownEntry(), stopped);
    QVERIFY(m_window->Status()->Text(3).startsWith(QStringLiteral("序号:0000%1").arg(stopped)));
    QVERIFY(!Canvas()->View().Anchor());
    // Stepping moves a frame and stays paused.
    strip->StepForward->click();
    // Stepping forward from the last frame of the range wraps to 1.
    QCOMPARE(Session().nSelectIndex, stopped == 5 ? 1 : stopped + 1);
    QVERIFY(!strip->Playing());
    // Played once, it stops on its last frame by itself.
    strip->CheckLoop->setChecked(false);
    strip->PlayButton->click();
    QTRY_VERIFY(!strip->Playing());
    QCOMPARE(strip->Sequencer().Frame(), 5);
    QCOMPARE(Session().nSelectIndex, 5);
  }

  void transparentAreaShowsTheBackgroundNotTheLastSprite() {
    // Entry 0 is opaque all over; entry 1 has a blank border of 10 pixels.
    const std::string path = Lib("t.wil");
    // The library starts empty; the two sprites are then appended as entries 0 and 1, each 40 × 40
    // with an offset of (0, 0).
    QVERIFY(MakeLibrary(path, TImageType::t_Wil, 24, 0));
    QVERIFY(AppendSprite(path, 40, 40, 24, 3, 0, {0, 0}));
    QVERIFY(AppendSprite(path, 40, 40, 24, 4, 10, {0, 0}));
    Open(path);
    Preview()->SetBackground(TPreviewBackground::White);
    m_window->Grid()->SelectCell(0, 0);
    Preview()->TransparentAction()->trigger();
    QVERIFY(Preview()->Transparent());
    m_window->Grid()->SelectCell(1, 0);
    const TViewRect rect = Canvas()->View().SpriteRect();
    const QImage shot = Shot();
    // Each point lies within the 10-pixel blank border of entry 1 and must show the white
    // background, not entry 0 drawn before it.
    for (const QPoint& border : {QPoint(2, 2), QPoint(37, 20), QPoint(20, 38)})
      QCOMPARE(shot.pixel(rect.Left + border.x(), rect.Top + border.y()), qRgb(255, 255, 255));
    // The centre, inside the border, must show the sprite itself.
    QVERIFY(shot.pixel(rect.Left + 20, rect.Top + 20) != qRgb(255, 255, 255));
  }

  void anInsertShowsTheSpriteNowAtTheSelectedEntry() {
    OpenWith(5, 1);
    QVERIFY(WritePicture(Lib("pic.png"), 20, 10, 3));
    // The driver's handlers run in the order given: first the file dialog, then the input dialog,
    // then the closing message box.
    m_driver.ExpectFile(QLib("pic.png"));
    m_driver.Expect([](QWidget* w) {
      // The X and Y set here must come out as the offset shown in the status line.
      auto* dialog = qobject_cast<TfrmInPutDlg*>(w);
      dialog->EditX->setValue(3);
      dialog->EditY->setValue(-4);
      dialog->RadioGroup->SetItemIndex(1);  // "插入图片"
      dialog->BitBtnOK->click();
    });
    m_driver.ExpectMessage();
    QVERIFY(ClickAndDrive(m_window->ToolBar()->ToolButtonAdd));
    QCOMPARE(Preview()->Picture().size(), QSize(20, 10));
    QCOMPARE(m_window->Status()->Text(3),
             QString::fromUtf8("序号:00001 宽:20 高:10 偏移坐标:3,-4"));
  }

  // Entry 3 is selected in the first library; the second, with only five entries, is opened over
  // it.
  void theStatusShowsNothingOfThePreviousLibrary() {
    OpenWith(5, 3);
    QVERIFY(MakeLibrary(Lib("b.wil"), TImageType::t_Wil, 8, 5, 20, 7));
    Open(Lib("b.wil"));
    // The file dialog is cancelled, yet the panes are expected to show the new library's 0 of 5
    // and no picture or status text.
    m_driver.ExpectFile(QString(), true);  // a cancelled import still refreshes
    QVERIFY(ClickAndDrive(m_window->ToolBar()->ToolButtonAdd));
    QCOMPARE(m_window->Status()->Text(2), QStringLiteral("0/5"));
    QCOMPARE(m_window->Status()->Text(3), QString());
    QVERIFY(!Preview()->HasPicture());
  }

  void theGridKeepsItsThumbnailsWhileAFileDialogIsOpen() {
    QVERIFY(MakeLibrary(Lib("a.wil"), TImageType::t_Wil, 24, 5, 40, 40));
    Open(Lib("a.wil"));
    QRgb centre = 0;
    // The handler runs while the file dialog is modal, so the grab shows the grid as it is drawn
    // behind that dialog.
    m_driver.Expect([&](QWidget* w) {
      TThumbnailGrid* grid = m_window->Grid();
      const QImage cells = grid->viewport()->grab().toImage();
      centre = cells.pixel(grid->visualRect(grid->model()->index(0, 0)).center());
      qobject_cast<QFileDialog*>(w)->reject();
    });
    QVERIFY(ClickAndDrive(m_window->ToolBar()->ToolButtonAdd));
    // Only the colour bits are compared; a pure white centre would mean the thumbnail was not
    // drawn.
    QVERIFY2((centre & 0xFFFFFFu) != 0xFFFFFFu, "the cell was blank");
  }
};

// The static object registers this class with the test runner when the program starts.
static TRegisterTest<TPreviewWorkbenchTest> s_register;

}  // namespace qv::test

#include "PreviewWorkbenchTest.moc"
