#pragma once

#include <QByteArray>
#include <QColor>
#include <QString>

#include "app/PreviewView.h"
#include "app/ThumbnailSize.h"
#include "app/Translation.h"

namespace qv {

// The editor's remembered layout and view options, kept in Quorvane.ini in
// the program folder (beside Config.ini, whose format stays the recent-files
// list). Values that cannot be read, or lie out of range, fall back to the
// defaults, so a damaged file never stops the editor.
struct TEditorSettings {
  QByteArray Geometry;     // the main window's size and position
  QByteArray LeftRight;    // splitter between the browser and the right side
  QByteArray PreviewGrid;  // splitter between the preview and the grid
  QByteArray TreeList;     // splitter between the folder tree and the file list
  int Zoom = 1;            // TPreviewView::kFit or 1 … 16
  TPreviewBackground Background = TPreviewBackground::Checker;
  QColor CustomColour = QColor(64, 96, 128);
  bool Anchor = false;
  TThumbnailSize ThumbnailSize = TThumbnailSize::Medium;
  int Fps = 10;
  bool Loop = true;
  // The language chosen in the editor ("zh_CN" or "en"); empty: follow the
  // system's locale.
  QString Language;

  // The settings file of a program folder (with its trailing delimiter).
  static QString FileIn(const std::string& appDir);
  // Reads the file; missing or unreadable values keep their defaults.
  static TEditorSettings Load(const QString& file);
  // The language to show: the one chosen, else the system's.
  TLanguage ShownLanguage(const QLocale& system) const;
  // Writes every value; false when the file could not be written (the
  // editor then simply starts with the defaults next time).
  bool Save(const QString& file) const;
};

}  // namespace qv
