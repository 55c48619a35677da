/*
 * Builds the translatable lines that describe a library's kind and depth and a sprite's number,
 * size and offset. OpenKindLine describes the whole library from its type and BitCount.
 * EntryKindLine uses dynamic_cast to reach the per-entry head of Pak and Wzl libraries and turns
 * its PixelFormat into a depth through PixelFormatText. All text goes through
 * QCoreApplication::translate under the "qv::KindLine" context.
 */
#include "app/KindLine.h"

#include <QCoreApplication>

#include "imagelib/GameImages.h"
#include "imagelib/Kestrovel.h"
#include "imagelib/Wzl.h"
#include "util/TextUtils.h"

namespace qv {

namespace {

// Depths below 16 bits use the "位色" wording; 16 bits and above use "位真彩".
std::string Depth(int bits) {
  return (bits < 16 ? QCoreApplication::translate("qv::KindLine", "%1位色")
                    : QCoreApplication::translate("qv::KindLine", "%1位真彩"))
      .arg(bits)
      .toStdString();
}

}  // namespace

std::string OpenKindLine(const TGameImages& library) {
  const int bits = library.BitCount();
  const std::string depth = Depth(bits);
  switch (library.ImageType()) {
    case TImageType::t_Wil:
      return "Wil " + depth;
    case TImageType::t_Wis:
      return "Wis " + depth;
    case TImageType::t_Wzl:
      return "Wzl";
    case TImageType::t_Kestrovel:
      return "Pak ";
  }
  return {};
}

// Maps 3 to 8 bits, 4 and 5 to 16, 6 to 24 and 7 to 32; any other value gives nullopt.
std::optional<std::string> PixelFormatText(int pixelFormat) {
  int bits = 0;
  switch (pixelFormat) {
    case 3:
      bits = 8;
      break;
    case 4:
    case 5:
      bits = 16;
      break;
    case 6:
      bits = 24;
      break;
    case 7:
      bits = 32;
      break;
    default:
      return std::nullopt;
  }
  return QCoreApplication::translate("qv::KindLine", "%1位色").arg(bits).toStdString();
}

std::string SpriteLine(int entry, int width, int height, int x, int y) {
  // The entry number is zero-padded to five digits, so entry 42 is shown as "00042".
  return QCoreApplication::translate("qv::KindLine", "序号:%1 宽:%2 高:%3 偏移坐标:%4,%5")
      .arg(entry, 5, 10, QLatin1Char('0'))
      .arg(width)
      .arg(height)
      .arg(x)
      .arg(y)
      .toStdString();
}

std::optional<std::string> EntryKindLine(TGameImages& library, int entry) {
  if (auto* pak = dynamic_cast<TKestrovel*>(&library)) {
    // A Pak library with m_bfType 0 is described by its library-wide BitCount under the label
    // "Pak(1)", without reading any entry head.
    if (pak->m_bfType == 0)
      return "Pak(1) " + QCoreApplication::translate("qv::KindLine", "%1位色")
                             .arg(pak->BitCount())
                             .toStdString();
    const TPakImageHead* head = pak->GetImageInfo(entry);
    if (head == nullptr)
      return std::string();
    const std::optional<std::string> depth = PixelFormatText(head->PixelFormat);
    if (!depth)
      return std::string();
    // The label counts from one, so m_bfType 2 gives "Pak(3)". The entry counts as compressed when
    // its head's DataLength is above zero.
    return Format("Pak(%d) %s ", pak->m_bfType + 1, depth->c_str()) +
           QCoreApplication::translate("qv::KindLine", "压缩:%1")
               .arg(QLatin1String(BoolToText(head->DataLength > 0)))
               .toStdString();
  }
  if (auto* wzl = dynamic_cast<TWzl*>(&library)) {
    const std::optional<TWzlImageHead> head = wzl->GetImageInfo(entry);
    if (!head)
      return std::string();
    const std::optional<std::string> depth = PixelFormatText(head->PixelFormat);
    if (!depth)
      return std::nullopt;
    return "Wzl " + *depth + " " +
           QCoreApplication::translate("qv::KindLine", "压缩:%1")
               .arg(QLatin1String(BoolToText(head->DataLength > 0)))
               .toStdString();
  }
  // Libraries that are neither Pak nor Wzl get nullopt, so the tooltip falls back to OpenKindLine.
  return std::nullopt;
}

}  // namespace qv
