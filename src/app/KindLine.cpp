#include "app/KindLine.h"

#include "imagelib/GameImages.h"
#include "imagelib/Kestrovel.h"
#include "imagelib/Wzl.h"
#include "util/TextUtils.h"

namespace qv {

std::string OpenKindLine(const TGameImages& library) {
  const int bits = library.BitCount();
  const std::string depth = std::to_string(bits) + (bits < 16 ? "位色" : "位真彩");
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

const char* PixelFormatText(int pixelFormat) {
  switch (pixelFormat) {
    case 3:
      return "8位色";
    case 4:
    case 5:
      return "16位色";
    case 6:
      return "24位色";
    case 7:
      return "32位色";
    default:
      return nullptr;
  }
}

std::optional<std::string> EntryKindLine(TGameImages& library, int entry) {
  if (auto* pak = dynamic_cast<TKestrovel*>(&library)) {
    if (pak->m_bfType == 0)
      return Format("Pak(1) %d位色", pak->BitCount());
    const TPakImageHead* head = pak->GetImageInfo(entry);
    if (head == nullptr)
      return std::string();
    const char* depth = PixelFormatText(head->PixelFormat);
    if (depth == nullptr)
      return std::string();
    return Format("Pak(%d) %s 压缩:%s", pak->m_bfType + 1, depth, BoolToText(head->DataLength > 0));
  }
  if (auto* wzl = dynamic_cast<TWzl*>(&library)) {
    const std::optional<TWzlImageHead> head = wzl->GetImageInfo(entry);
    if (!head)
      return std::string();
    const char* depth = PixelFormatText(head->PixelFormat);
    if (depth == nullptr)
      return std::nullopt;
    return Format("Wzl %s 压缩:%s", depth, BoolToText(head->DataLength > 0));
  }
  return std::nullopt;
}

}  // namespace qv
