/*
 * Ties the main window's preview, animation strip and thumbnail grid to the remembered settings
 * and to keyboard and context-menu commands. Connect must run once, after the window has built its
 * panes. It loads and applies the settings file, wires the signals, then builds the shortcuts and
 * the grid menu. SaveSettings refreshes m_settings from the widgets on every call, so each option
 * change rewrites the file with the current state. Entry numbers map to grid cells in rows of ten
 * columns.
 */
#include "app/ViewActions.h"

#include <QAction>
#include <QActionGroup>
#include <QCoreApplication>
#include <QInputDialog>
#include <QMenu>
#include <QShortcut>
#include <QSplitter>
#include <algorithm>

#include "app/AnimationStrip.h"
#include "app/EditActions.h"
#include "app/FileBrowser.h"
#include "app/MainWindow.h"
#include "app/PreviewCanvas.h"
#include "app/PreviewPane.h"
#include "app/ThumbnailGrid.h"
#include "app/ThumbnailModel.h"
#include "session/BusyGuard.h"

namespace qv {

TViewActions::TViewActions(TfrmMain& main)
    : m_main(main),
      m_session(main.Session()),
      m_settingsFile(TEditorSettings::FileIn(m_session.sAppDir)) {}

TViewActions::~TViewActions() = default;

void TViewActions::Connect() {
  // Loaded before ApplySettings so the panes start from the remembered options. The change signals
  // are connected afterwards, so any OptionsChanged emitted while applying reaches no save.
  m_settings = TEditorSettings::Load(m_settingsFile);
  ApplySettings();
  TPreviewPane* preview = m_main.Preview();
  TAnimationStrip* strip = preview->Strip();
  TThumbnailGrid* grid = m_main.Grid();
  // The anchor view is one of the preview's options, so the nudge shortcuts are switched on or off
  // before the options are saved.
  QObject::connect(preview, &TPreviewPane::OptionsChanged, &m_main, [this] {
    UpdateNudgeShortcuts();
    SaveSettings(false);
  });
  QObject::connect(strip, &TAnimationStrip::OptionsChanged, &m_main,
                   [this] { SaveSettings(false); });
  QObject::connect(preview->Canvas(), &TPreviewCanvas::OffsetDragged, &m_main,
                   [this](int dx, int dy) { m_main.Actions().MoveOffset(dx, dy); });
  QObject::connect(strip, &TAnimationStrip::Started, &m_main, [this] { AnimationStarted(); });
  QObject::connect(strip, &TAnimationStrip::FrameDue, &m_main,
                   [this](int entry) { ShowFrame(entry); });
  QObject::connect(strip, &TAnimationStrip::StoppedAt, &m_main,
                   [this](int entry) { AnimationStopped(entry); });
  // A run of entries chosen in the grid becomes the range to play.
  QObject::connect(grid, &TThumbnailGrid::RangeSelected, &m_main, [this] {
    // With no open library count is 0, so SelectedRange finds no run of entries and the strip gets
    // an empty range.
    const int count = m_session.GameImages ? m_session.GameImages->ImageCount() : 0;
    m_main.Preview()->Strip()->SetRange(m_main.Grid()->SelectedRange(count));
  });
  // Built after ApplySettings, so the size menu's checks and the nudges' enabled state start from
  // the loaded thumbnail size and anchor view.
  BuildShortcuts();
  BuildGridMenu();
  UpdateNudgeShortcuts();
}

void TViewActions::ApplySettings() {
  TPreviewPane* preview = m_main.Preview();
  preview->SetZoom(m_settings.Zoom);
  preview->SetBackground(m_settings.Background, m_settings.CustomColour);
  preview->SetAnchor(m_settings.Anchor);
  preview->Strip()->SetFps(m_settings.Fps);
  preview->Strip()->SetLoop(m_settings.Loop);
  m_main.Grid()->SetThumbnailSize(m_settings.ThumbnailSize);
  // An empty value means nothing was remembered, so the window and splitters keep their built-in
  // layout.
  if (!m_settings.Geometry.isEmpty())
    m_main.restoreGeometry(m_settings.Geometry);
  if (!m_settings.LeftRight.isEmpty())
    m_main.LeftRightSplitter()->restoreState(m_settings.LeftRight);
  if (!m_settings.PreviewGrid.isEmpty())
    m_main.PreviewGridSplitter()->restoreState(m_settings.PreviewGrid);
  if (!m_settings.TreeList.isEmpty())
    m_main.Browser()->restoreState(m_settings.TreeList);
}

// Without layout only the view options are refreshed. The geometry and splitter states keep what
// was loaded or last saved with layout, and those are written back unchanged.
void TViewActions::SaveSettings(bool layout) {
  const TPreviewPane* preview = m_main.Preview();
  m_settings.Zoom = preview->Zoom();
  m_settings.Background = preview->Background();
  m_settings.CustomColour = preview->CustomColour();
  m_settings.Anchor = preview->Anchor();
  m_settings.Fps = preview->Strip()->Sequencer().Fps();
  m_settings.Loop = preview->Strip()->Sequencer().Loop();
  m_settings.ThumbnailSize = m_main.Grid()->ThumbnailSize();
  if (layout) {
    m_settings.Geometry = m_main.saveGeometry();
    m_settings.LeftRight = m_main.LeftRightSplitter()->saveState();
    m_settings.PreviewGrid = m_main.PreviewGridSplitter()->saveState();
    m_settings.TreeList = m_main.Browser()->saveState();
  }
  // A folder that cannot be written only costs the remembered options.
  m_settings.Save(m_settingsFile);
}

void TViewActions::BuildShortcuts() {
  TfrmMain* main = &m_main;
  TPreviewPane* preview = m_main.Preview();
  // Each key of keys gets its own QShortcut, created with scope as its parent. The new shortcuts
  // are returned so a caller that must toggle them later, as the nudges do, can keep them.
  auto add = [main](const QList<QKeySequence>& keys, QWidget* scope, Qt::ShortcutContext context,
                    const std::function<void()>& run) {
    std::vector<QShortcut*> made;
    for (const QKeySequence& key : keys) {
      auto* shortcut = new QShortcut(key, scope, nullptr, nullptr, context);
      QObject::connect(shortcut, &QShortcut::activated, main, run);
      made.push_back(shortcut);
    }
    return made;
  };
  // Two sequences, so zooming in works whether or not Shift is held for the plus key.
  add({QKeySequence(QStringLiteral("Ctrl+=")), QKeySequence(QStringLiteral("Ctrl++"))}, main,
      Qt::WindowShortcut, [preview] { preview->ZoomIn(); });
  add({QKeySequence(QStringLiteral("Ctrl+-"))}, main, Qt::WindowShortcut,
      [preview] { preview->ZoomOut(); });
  // Emitting OptionsChanged after SetZoom sends the reset through the handler wired in Connect, so
  // the zoom of 1 is saved like any other change.
  add({QKeySequence(QStringLiteral("Ctrl+0"))}, main, Qt::WindowShortcut, [preview] {
    preview->SetZoom(1);
    emit preview->OptionsChanged();
  });
  add({QKeySequence(QStringLiteral("Ctrl+G"))}, main, Qt::WindowShortcut, [this] { GoToEntry(); });
  TAnimationStrip* strip = preview->Strip();
  // Scoped to the preview and its children: these keys act only while focus is inside the preview
  // and are left to other widgets elsewhere.
  add({QKeySequence(Qt::Key_Space)}, preview, Qt::WidgetWithChildrenShortcut,
      [strip] { strip->TogglePlay(); });
  add({QKeySequence(Qt::Key_Comma)}, preview, Qt::WidgetWithChildrenShortcut,
      [strip] { strip->Step(-1); });
  add({QKeySequence(Qt::Key_Period)}, preview, Qt::WidgetWithChildrenShortcut,
      [strip] { strip->Step(1); });
  // Ctrl + arrow moves the sprite of the anchor view by a pixel, with Shift
  // by ten, through the same change of offset as "坐标".
  struct TNudge {
    Qt::Key Key;
    int Dx, Dy;
  };
  for (const TNudge& nudge : {TNudge{Qt::Key_Left, -1, 0}, TNudge{Qt::Key_Right, 1, 0},
                              TNudge{Qt::Key_Up, 0, -1}, TNudge{Qt::Key_Down, 0, 1}}) {
    // Each direction gets two shortcuts: Ctrl+arrow with step 1 and Ctrl+Shift+arrow with step 10.
    // For Left with step 10 that gives dx = -10, dy = 0.
    for (int step : {1, 10}) {
      const QKeySequence key(step == 1 ? (Qt::CTRL | nudge.Key)
                                       : (Qt::CTRL | Qt::SHIFT | nudge.Key));
      const int dx = nudge.Dx * step, dy = nudge.Dy * step;
      for (QShortcut* s : add({key}, main, Qt::WindowShortcut,
                              [this, dx, dy] { m_main.Actions().MoveOffset(dx, dy); })) {
        // These eight shortcuts go into m_nudges, which UpdateNudgeShortcuts enables or disables
        // together with the anchor view.
        m_nudges.push_back(s);
      }
    }
  }
}

void TViewActions::UpdateNudgeShortcuts() {
  // Without the anchor view Ctrl + arrows stay the grid's own keys.
  const bool on = m_main.Preview()->Anchor();
  for (QShortcut* shortcut : m_nudges)
    shortcut->setEnabled(on);
}

void TViewActions::BuildGridMenu() {
  TThumbnailGrid* grid = m_main.Grid();
  // Parented to the grid, so the menu goes with it. The texts are left empty here and filled in by
  // RetranslateUi.
  m_gridMenu = new QMenu(grid);
  QMenu* sizes = m_gridMenu->addMenu(QString());
  m_sizesMenu = sizes;
  auto* group = new QActionGroup(sizes);
  for (TThumbnailSize size :
       {TThumbnailSize::Small, TThumbnailSize::Medium, TThumbnailSize::Large}) {
    QAction* action = sizes->addAction(QString());
    action->setCheckable(true);
    // The group makes the three sizes exclusive. Each action keeps its size as an int in data(),
    // which RetranslateUi and the popup handler read back.
    action->setChecked(size == grid->ThumbnailSize());
    action->setData(static_cast<int>(size));
    group->addAction(action);
    QObject::connect(action, &QAction::triggered, &m_main,
                     [this, size] { SetThumbnailSize(static_cast<int>(size)); });
  }
  QAction* go = m_gridMenu->addAction(QString());
  m_goAction = go;
  // Ctrl+G is also a window shortcut from BuildShortcuts; here it is set so it can be shown beside
  // the menu text.
  go->setShortcut(QKeySequence(QStringLiteral("Ctrl+G")));
  go->setShortcutVisibleInContextMenu(true);
  QObject::connect(go, &QAction::triggered, &m_main, [this] { GoToEntry(); });
  // Gives the new menu its texts before it can first pop up.
  RetranslateUi();
  grid->setContextMenuPolicy(Qt::CustomContextMenu);
  QObject::connect(grid, &QWidget::customContextMenuRequested, &m_main, [this](const QPoint& at) {
    // The first action is the sizes submenu, added first above. Its checks are set again on every
    // popup, so they follow the grid's current size even when it changed without this menu.
    for (QAction* action : m_gridMenu->actions().first()->menu()->actions()) {
      action->setChecked(action->data().toInt() ==
                         static_cast<int>(m_main.Grid()->ThumbnailSize()));
    }
    // at is in the grid viewport's coordinates, so it is mapped to the screen through the
    // viewport.
    m_gridMenu->popup(m_main.Grid()->viewport()->mapToGlobal(at));
  });
}

void TViewActions::RetranslateUi() {
  // Returns when called before BuildGridMenu, because the menu pointers are still null then.
  if (m_gridMenu == nullptr)
    return;
  m_sizesMenu->setTitle(QCoreApplication::translate("qv::TViewActions", "缩略图大小"));
  for (QAction* action : m_sizesMenu->actions()) {
    // ThumbnailSizeText gives the untranslated source text of the size stored in data(); it is
    // translated here under the context it was marked with.
    action->setText(QCoreApplication::translate(
        "qv::ThumbnailSize",
        ThumbnailSizeText(static_cast<TThumbnailSize>(action->data().toInt()))));
  }
  m_goAction->setText(QCoreApplication::translate("qv::TViewActions", "跳转到…"));
}

void TViewActions::SaveLanguage(TLanguage language) {
  m_settings.Language = QLatin1String(LanguageName(language));
  SaveSettings(false);
}

// The menu passes the size as an int, cast back here; the new size is saved at once.
void TViewActions::SetThumbnailSize(int size) {
  m_main.Grid()->SetThumbnailSize(static_cast<TThumbnailSize>(size));
  SaveSettings(false);
}

void TViewActions::GoToEntry() {
  // Returns with no library or an empty one, because no range 0 to last exists then.
  if (!m_session.GameImages || m_session.GameImages->ImageCount() <= 0)
    return;
  const int last = m_session.GameImages->ImageCount() - 1;
  bool ok = false;
  // The dialog opens at the current entry clamped into 0 to last. For 25 entries and nSelectIndex
  // 40 it opens at 24, and the prompt shows the range 0 - 24.
  const int entry = QInputDialog::getInt(
      &m_main, QCoreApplication::translate("qv::TViewActions", "跳转到"),
      QCoreApplication::translate("qv::TViewActions", "图片编号 (0 - %1):").arg(last),
      std::clamp(m_session.nSelectIndex, 0, last), 0, last, 1, &ok);
  // ok is false when the dialog is cancelled, and the grid then stays as it was.
  if (ok)
    SelectEntry(entry);
}

void TViewActions::SelectEntry(int entry) {
  if (!m_session.GameImages || m_session.GameImages->ImageCount() <= 0)
    return;
  // Out-of-range requests land on the nearest entry. Entry 37 maps to column 7, row 3 of the
  // ten-column grid.
  entry = std::clamp(entry, 0, m_session.GameImages->ImageCount() - 1);
  TThumbnailGrid* grid = m_main.Grid();
  grid->SelectCell(entry % TThumbnailModel::kColumns, entry / TThumbnailModel::kColumns);
  // SelectCell reports the cell; scrolling and focus follow here, so the cell is visible and
  // keyboard moves continue from it.
  grid->scrollTo(grid->currentIndex());
  grid->setFocus();
}

void TViewActions::ShowFrame(int entry) {
  // Entries outside the library, or any entry while none is open, show nothing.
  if (!m_session.GameImages || entry < 0 || entry >= m_session.GameImages->ImageCount())
    return;
  try {
    int32_t x = 0, y = 0;
    // Get fills x and y with the entry's offset, which is passed to the preview together with the
    // graphic.
    const std::unique_ptr<TGraphic> graphic = m_session.GameImages->Get(entry, x, y);
    if (!graphic)
      return;  // in the middle of a change, or undecodable: the last frame stays
    TPreviewPane* preview = m_main.Preview();
    preview->ShowGraphic(*graphic, {x, y}, entry);
    // The caption is refreshed from the strip's frame text for every frame shown.
    preview->SetCaption(preview->Strip()->FrameText());
  } catch (const std::exception&) {
    // A frame that cannot be shown is skipped; the animation goes on.
  }
}

void TViewActions::AnimationStarted() {
  m_main.Preview()->SetPlaying(true);
}

void TViewActions::AnimationStopped(int entry) {
  TPreviewPane* preview = m_main.Preview();
  preview->SetPlaying(false);
  // The frame it stopped on becomes the chosen cell, so the status line,
  // the offset actions and "导出" work on what is shown; the selected run
  // stays selected.
  m_main.Grid()->MoveCursorTo(entry);
  // The caption is refreshed from the strip after the cursor moves, so it matches the frame that
  // stays shown.
  preview->SetCaption(preview->Strip()->FrameText());
}

void TViewActions::LibraryChanged() {
  TAnimationStrip* strip = m_main.Preview()->Strip();
  // Playback pauses before the entry count changes; with no library open the count is 0.
  strip->Pause();
  strip->SetEntryCount(m_session.GameImages ? m_session.GameImages->ImageCount() : 0);
}

}  // namespace qv
