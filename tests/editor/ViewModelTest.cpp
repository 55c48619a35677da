// The editor's GUI-free pieces: the preview's zoom and placement, the
// animation's frame counting, selections as runs of entries, and the
// remembered options read from a damaged file.
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "EditorTests.h"
#include "app/AnimationSequencer.h"
#include "app/EditorSettings.h"
#include "app/EntryRange.h"
#include "app/PreviewView.h"

// The three Q_DECLARE_METATYPE lines let QTest::addColumn and QFETCH carry these editor types
// through the data-driven rows below.
Q_DECLARE_METATYPE(qv::TViewRect)
Q_DECLARE_METATYPE(qv::TEntryRange)
Q_DECLARE_METATYPE(std::vector<qv::TCellBlock>)

namespace qv::test {

// Each slot drives one GUI-free object (TPreviewView, TAnimationSequencer, the range helpers or
// TEditorSettings) directly, with no window, and checks its numbers.
class TViewModelTest : public QObject {
  Q_OBJECT
 private slots:
  // A 12 × 10 sprite with offset (-5, -20) in a 200 × 100 pane.
  void spritePlacement_data() {
    QTest::addColumn<int>("zoom");
    QTest::addColumn<bool>("anchor");
    QTest::addColumn<double>("scale");
    QTest::addColumn<TViewRect>("rect");
    // Centred placement at 1x: (200 - 12) / 2 = 94 across and (100 - 10) / 2 = 45 down; at 4x the
    // 48 × 40 sprite sits at (200 - 48) / 2 = 76 and (100 - 40) / 2 = 30.
    QTest::newRow("1x centred") << 1 << false << 1.0 << TViewRect{94, 45, 12, 10};
    QTest::newRow("4x centred") << 4 << false << 4.0 << TViewRect{76, 30, 48, 40};
    // Taller than the pane: its top edge first, as a scrolled box shows it.
    QTest::newRow("16x, taller than the pane: from the top")
        << 16 << false << 16.0 << TViewRect{4, 0, 192, 160};
    // Fit: the largest whole factor that shows all of it.
    QTest::newRow("fit") << 0 << false << 10.0 << TViewRect{40, 0, 120, 100};
    // In the anchor view the origin is the pane's centre (100, 50), and the sprite's corner is
    // origin plus offset times scale: 100 - 5 = 95 and 50 - 20 = 30; at 3x this gives 85 and 50 -
    // 60 = -10, so a rect may start above the pane.
    QTest::newRow("1x anchor") << 1 << true << 1.0 << TViewRect{95, 30, 12, 10};
    QTest::newRow("3x anchor") << 3 << true << 3.0 << TViewRect{85, -10, 36, 30};
    // Fit with the origin in the middle: the sprite reaches 20 above it.
    QTest::newRow("fit anchor") << 0 << true << 2.0 << TViewRect{90, 10, 24, 20};
  }

  // The anchor case checks the origin as well, because SpriteRect in that view is measured from
  // OriginX and OriginY.
  void spritePlacement() {
    QFETCH(int, zoom);
    QFETCH(bool, anchor);
    QFETCH(double, scale);
    QFETCH(TViewRect, rect);
    TPreviewView view;
    view.SetViewport(200, 100);
    view.SetAnchor(anchor);
    view.SetSprite(12, 10, {-5, -20});
    view.SetZoom(zoom);
    QCOMPARE(view.Scale(), scale);
    QCOMPARE(view.SpriteRect(), rect);
    if (anchor) {
      QCOMPARE(view.OriginX(), 100);
      QCOMPARE(view.OriginY(), 50);
    }
  }

  // At 0.25 the 400 × 200 sprite shrinks to 100 × 50, which is centred vertically at (100 - 50) /
  // 2 = 25.
  void largeSpritesFitBelowOne() {
    TPreviewView view;
    view.SetViewport(100, 100);
    view.SetSprite(400, 200, {});
    view.SetZoom(TPreviewView::kFit);
    QCOMPARE(view.Scale(), 0.25);
    QCOMPARE(view.SpriteRect(), (TViewRect{0, 25, 100, 50}));
    // Zooming out of a fit below 1 leaves it; zooming in goes to 1.
    view.ZoomOut();
    QCOMPARE(view.Zoom(), TPreviewView::kFit);
    view.ZoomIn();
    QCOMPARE(view.Zoom(), 1);
  }

  // From 5, which lies between steps, ZoomIn goes to the step above (6) and ZoomOut to the step
  // below (4); at 16, ZoomIn stays at 16.
  void zoomSteps_data() {
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("in");
    QTest::addColumn<int>("out");
    QTest::newRow("1") << 1 << 2 << 1;
    QTest::newRow("4") << 4 << 6 << 3;
    QTest::newRow("5, between steps") << 5 << 6 << 4;
    QTest::newRow("16") << 16 << 16 << 12;
  }

  // SetZoom(from) is repeated before ZoomOut so that both directions start from the same zoom.
  void zoomSteps() {
    QFETCH(int, from);
    QFETCH(int, in);
    QFETCH(int, out);
    TPreviewView view;
    view.SetViewport(50, 50);
    view.SetSprite(8, 8, {});
    view.SetZoom(from);
    view.ZoomIn();
    QCOMPARE(view.Zoom(), in);
    view.SetZoom(from);
    view.ZoomOut();
    QCOMPARE(view.Zoom(), out);
  }

  // The 200 × 80 sprite is taller-fitting, so its top stays centred at (100 - 80) / 2 = 10 while
  // only Left moves; Left is kept between 100 - 200 = -100 and 0.
  void panStopsAtTheEdges() {
    TPreviewView view;
    view.SetViewport(100, 100);
    view.SetSprite(50, 20, {});
    view.SetZoom(4);  // 200 × 80: wider than the pane, not taller
    view.PanBy(-30, -30);
    QCOMPARE(view.SpriteRect(), (TViewRect{-30, 10, 200, 80}));
    view.PanBy(-500, 0);
    QCOMPARE(view.SpriteRect().Left, -100);  // its right edge meets the pane's
    view.PanBy(900, 0);
    QCOMPARE(view.SpriteRect().Left, 0);
    // A new sprite starts from its corner again.
    view.PanBy(-40, 0);
    // SetSprite resets the pan, so the earlier PanBy(-40, 0) does not carry over to the new
    // sprite.
    view.SetSprite(50, 20, {});
    QCOMPARE(view.SpriteRect().Left, 0);
  }

  void zoomAboutAPointKeepsItInPlace_data() {
    QTest::addColumn<bool>("anchor");
    QTest::newRow("plain") << false;
    QTest::newRow("anchor") << true;
  }

  // Runs once with the anchor view and once without; in both, the sprite pixel under the pointer
  // must land on the same screen point after zooming from 2 to 8.
  void zoomAboutAPointKeepsItInPlace() {
    QFETCH(bool, anchor);
    TPreviewView view;
    view.SetViewport(300, 200);
    view.SetAnchor(anchor);
    view.SetSprite(100, 80, {-50, -70});
    view.SetZoom(2);
    // Sprite pixel (30, 40) lies under the pointer.
    const TViewRect before = view.SpriteRect();
    // The screen point of sprite pixel (30, 40) is the rect's corner plus the pixel times the
    // current scale of 2.
    const int x = before.Left + 30 * 2, y = before.Top + 40 * 2;
    view.ZoomAt(8, x, y);
    const TViewRect after = view.SpriteRect();
    QCOMPARE(after.Left + 30 * 8, x);
    QCOMPARE(after.Top + 40 * 8, y);
  }

  void dragBecomesAnOffsetChange_data() {
    QTest::addColumn<int>("zoom");
    QTest::addColumn<int>("dx");
    QTest::addColumn<int>("dy");
    QTest::addColumn<int>("ox");
    QTest::addColumn<int>("oy");
    QTest::newRow("1x") << 1 << 7 << -3 << 7 << -3;
    QTest::newRow("4x rounds to whole pixels") << 4 << 9 << -6 << 2 << -2;
    QTest::newRow("4x under half a pixel") << 4 << 1 << -1 << 0 << 0;
  }

  // OffsetDelta divides a screen drag by the zoom and rounds it: at 4x, 9 / 4 = 2.25 becomes 2 and
  // -6 / 4 = -1.5 becomes -2, while 1 / 4 and -1 / 4 both become 0.
  void dragBecomesAnOffsetChange() {
    QFETCH(int, zoom);
    QFETCH(int, dx);
    QFETCH(int, dy);
    QFETCH(int, ox);
    QFETCH(int, oy);
    TPreviewView view;
    view.SetViewport(100, 100);
    view.SetAnchor(true);
    view.SetSprite(10, 10, {});
    view.SetZoom(zoom);
    QCOMPARE(view.OffsetDelta(dx, dy), (TPoint{ox, oy}));
  }

  // SetZoom(kFit) comes before SetSprite here, so the fit scale is worked out from the first
  // sprite; the lock keeps that scale for the larger 40 × 40 sprite, and unlocking refits it to
  // something smaller.
  void lockedFitKeepsItsScale() {
    TPreviewView view;
    view.SetViewport(200, 200);
    view.SetAnchor(true);
    view.SetZoom(TPreviewView::kFit);
    view.SetSprite(10, 10, {-10, -10});
    const double scale = view.Scale();
    view.LockScale(true);
    view.SetSprite(40, 40, {-40, -40});
    QCOMPARE(view.Scale(), scale);
    view.LockScale(false);
    QVERIFY(view.Scale() < scale);
  }

  void sequencer_data() {
    // From frame 3 of 2 … 5, after the given ticks.
    QTest::addColumn<bool>("loop");
    QTest::addColumn<int>("ticks");
    QTest::addColumn<int>("frame");
    QTest::addColumn<bool>("playing");
    QTest::newRow("one tick") << true << 1 << 4 << true;
    QTest::newRow("loop wraps to the first") << true << 3 << 2 << true;
    QTest::newRow("once stops on the last") << false << 5 << 5 << false;
  }

  // SetRange accepts its bounds in either order and reports them as First 2 and Last 5; from frame
  // 3, three looping ticks go 4, 5, 2, and a single pass stops on 5 with Playing false.
  void sequencer() {
    QFETCH(bool, loop);
    QFETCH(int, ticks);
    QFETCH(int, frame);
    QFETCH(bool, playing);
    TAnimationSequencer s;
    s.SetLoop(loop);
    s.SetRange(5, 2);  // the wrong way round
    QCOMPARE(s.First(), 2);
    QCOMPARE(s.Last(), 5);
    s.Seek(3);
    s.Play();
    for (int i = 0; i < ticks; ++i)
      s.Tick();
    QCOMPARE(s.Frame(), frame);
    QCOMPARE(s.Playing(), playing);
  }

  void sequencerSteps_data() {
    QTest::addColumn<bool>("loop");
    QTest::addColumn<int>("delta");
    QTest::addColumn<int>("frame");
    QTest::newRow("back from the first, looping") << true << -1 << 9;
    QTest::newRow("back from the first, once") << false << -1 << 7;
    QTest::newRow("forward past the end, looping") << true << 4 << 8;
    QTest::newRow("forward past the end, once") << false << 4 << 9;
  }

  // Playing the range 7 … 9 starts at 7; a step of -1 wraps to 9 when looping and stays at 7
  // otherwise, and a step of +4 goes 8, 9, 7, 8 when looping and clamps to 9 otherwise.
  void sequencerSteps() {
    QFETCH(bool, loop);
    QFETCH(int, delta);
    QFETCH(int, frame);
    TAnimationSequencer s;
    s.SetLoop(loop);
    s.SetRange(7, 9);
    s.Play();
    s.Step(delta);
    QCOMPARE(s.Frame(), frame);
    QVERIFY(!s.Playing());  // a step pauses
  }

  // Fps is clamped at both ends; IntervalMs is 1000 / fps rounded, so 24 fps gives 41.67, which
  // becomes 42.
  void sequencerTiming() {
    TAnimationSequencer s;
    s.SetFps(0);
    QCOMPARE(s.Fps(), TAnimationSequencer::kMinFps);
    QCOMPARE(s.IntervalMs(), 1000);
    s.SetFps(24);
    QCOMPARE(s.IntervalMs(), 42);
    s.SetFps(500);
    QCOMPARE(s.Fps(), TAnimationSequencer::kMaxFps);
    // A range played once to its end starts again from its first frame.
    s.SetLoop(false);
    s.SetRange(0, 1);
    s.Seek(1);
    s.Play();
    QCOMPARE(s.Frame(), 0);
  }

  void cellBlocks_data() {
    QTest::addColumn<TEntryRange>("range");
    QTest::addColumn<std::vector<TCellBlock>>("blocks");
    QTest::newRow("within a row") << TEntryRange{3, 6} << std::vector<TCellBlock>{{0, 0, 3, 6}};
    QTest::newRow("two rows") << TEntryRange{7, 12}
                              << std::vector<TCellBlock>{{0, 0, 7, 9}, {1, 1, 0, 2}};
    QTest::newRow("with full rows between")
        << TEntryRange{7, 42} << std::vector<TCellBlock>{{0, 0, 7, 9}, {1, 3, 0, 9}, {4, 4, 0, 2}};
    QTest::newRow("empty") << TEntryRange{} << std::vector<TCellBlock>{};
  }

  // Ranges are inclusive, with 10 cells per row; a block is {first row, last row, first column,
  // last column}, so entries 7 … 42 become row 0 columns 7–9, rows 1–3 in full, and row 4 columns
  // 0–2 (entries 40–42).
  void cellBlocks() {
    QFETCH(TEntryRange, range);
    QFETCH(std::vector<TCellBlock>, blocks);
    QVERIFY(CellBlocks(range, 10) == blocks);
  }

  // RangeBetween orders its two ends; ClipRange cuts a range to count - 1 and becomes Empty when
  // the range starts past the end or when count is 0.
  void rangesAreClippedToTheLibrary() {
    QCOMPARE(RangeBetween(22, 7), (TEntryRange{7, 22}));
    QCOMPARE(ClipRange({7, 22}, 10), (TEntryRange{7, 9}));
    QVERIFY(ClipRange({12, 22}, 10).Empty());
    QVERIFY(ClipRange({0, 5}, 0).Empty());
  }

  void damagedSettingsFallBackToDefaults() {
    QTemporaryDir dir;
    const QString file = dir.path() + QStringLiteral("/Quorvane.ini");
    QFile out(file);
    QVERIFY(out.open(QIODevice::WriteOnly));
    // Every value written here is out of range or unreadable, and the last line is binary junk;
    // Load must still return usable settings.
    out.write(
        "[preview]\nzoom=999\nbackground=plaid\ncolour=#12345\nanchor=maybe\n"
        "[grid]\nthumbnailSize=huge\n[animation]\nfps=-4\nloop=0\n\x01\x02junk\n");
    out.close();
    const TEditorSettings s = TEditorSettings::Load(file);
    const TEditorSettings defaults;
    // An out-of-range number is clamped (zoom 999 becomes kMaxZoom, fps -4 becomes kMinFps), while
    // an unparsable word or colour falls back to the default; loop=0 is still read as false.
    QCOMPARE(s.Zoom, TPreviewView::kMaxZoom);  // out of range: clamped
    QCOMPARE(s.Background, defaults.Background);
    QCOMPARE(s.CustomColour, defaults.CustomColour);
    QCOMPARE(s.Anchor, defaults.Anchor);
    QCOMPARE(s.ThumbnailSize, defaults.ThumbnailSize);
    QCOMPARE(s.Fps, TAnimationSequencer::kMinFps);
    QCOMPARE(s.Loop, false);

    // What is saved reads back the same.
    TEditorSettings mine;
    mine.Zoom = 6;
    mine.Background = TPreviewBackground::Custom;
    mine.CustomColour = QColor(1, 2, 3);
    mine.Anchor = true;
    mine.ThumbnailSize = TThumbnailSize::Large;
    mine.Fps = 24;
    mine.Loop = false;
    // The explicit length of 10 keeps the leading NUL byte, so the round trip also checks that
    // binary geometry survives Save and Load.
    mine.Geometry = QByteArray("\x00\x01geometry", 10);
    QVERIFY(mine.Save(file));
    const TEditorSettings back = TEditorSettings::Load(file);
    QCOMPARE(back.Zoom, 6);
    QCOMPARE(back.Background, TPreviewBackground::Custom);
    QCOMPARE(back.CustomColour, QColor(1, 2, 3));
    QVERIFY(back.Anchor);
    QCOMPARE(back.ThumbnailSize, TThumbnailSize::Large);
    QCOMPARE(back.Fps, 24);
    QVERIFY(!back.Loop);
    QCOMPARE(back.Geometry, mine.Geometry);
  }
};

static TRegisterTest<TViewModelTest> s_register;

}  // namespace qv::test

#include "ViewModelTest.moc"
