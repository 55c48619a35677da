/*
 * Maps each thumbnail size to its cell side, its translatable caption and its settings name, and
 * back from a name. Each switch sends Medium, and any value outside the enum, to the medium result
 * after the switch.
 */
#include "app/ThumbnailSize.h"

#include <QtGlobal>
#include <cstring>
#include <initializer_list>

namespace qv {

int ThumbnailSide(TThumbnailSize size) {
  switch (size) {
    case TThumbnailSize::Small:
      return 48;
    case TThumbnailSize::Large:
      return 128;
    case TThumbnailSize::Medium:
      break;
  }
  return 80;
}

const char* ThumbnailSizeText(TThumbnailSize size) {
  switch (size) {
    case TThumbnailSize::Small:
      return QT_TRANSLATE_NOOP("qv::ThumbnailSize", "小");
    case TThumbnailSize::Large:
      return QT_TRANSLATE_NOOP("qv::ThumbnailSize", "大");
    case TThumbnailSize::Medium:
      break;
  }
  return QT_TRANSLATE_NOOP("qv::ThumbnailSize", "中");
}

const char* ThumbnailSizeName(TThumbnailSize size) {
  switch (size) {
    case TThumbnailSize::Small:
      return "small";
    case TThumbnailSize::Large:
      return "large";
    case TThumbnailSize::Medium:
      break;
  }
  return "medium";
}

// Compares name against each size's settings name in turn; a null or unmatched name, such as
// "huge", gives Medium.
TThumbnailSize ThumbnailSizeFromName(const char* name) {
  for (TThumbnailSize size :
       {TThumbnailSize::Small, TThumbnailSize::Medium, TThumbnailSize::Large}) {
    if (name != nullptr && std::strcmp(name, ThumbnailSizeName(size)) == 0)
      return size;
  }
  return TThumbnailSize::Medium;
}

}  // namespace qv
