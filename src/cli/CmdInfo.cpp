// quorvane-cli info: the library and its entries as one JSON object.
#include <cstdio>
#include <iostream>
#include <sstream>

#include "cli/CliArgs.h"
#include "imagelib/Kestrovel.h"
#include "imagelib/Wil.h"
#include "imagelib/Wis.h"
#include "imagelib/Wzl.h"
#include "ops/DecodeEntries.h"

namespace qv::cli {

namespace {

// Fields only some kinds have.
void WriteKindFields(std::ostream& out, TGameImages& library) {
  if (auto* wil = dynamic_cast<TWil*>(&library))
    out << ",\"version\":" << wil->Version();
  if (auto* wis = dynamic_cast<TWis*>(&library))
    out << ",\"indexOffset\":" << wis->IndexOffset();
  if (auto* pak = dynamic_cast<TKestrovel*>(&library)) {
    out << ",\"flavour\":" << pak->Flavour() << ",\"layout\":\""
        << (pak->LegacyLayout() ? "legacy" : "current") << "\"";
  }
}

// The number of entries: Wis libraries read their entries from the file on
// demand and keep only the index records.
size_t EntryCount(TGameImages& library) {
  if (library.ImageType() == TImageType::t_Wis)
    return static_cast<size_t>(library.ImageCount());
  return library.m_Images.size();
}

void WriteWisEntry(std::ostream& out, TWis& wis, int index, const TDecodedEntry& decoded) {
  const auto head = wis.ImageHead(index);
  const auto& graphic = decoded.Graphic;
  out << "{\"index\":" << index << ",\"empty\":false,\"blank\":false";
  if (!graphic)
    out << ",\"decodable\":false";
  // The stored width; the decoded bitmap is widened to a multiple of 4.
  out << ",\"width\":" << (graphic && head ? head->Width : 0)
      << ",\"height\":" << (graphic && head ? head->Height : 0) << ",\"x\":" << (head ? head->X : 0)
      << ",\"y\":" << (head ? head->Y : 0)
      << ",\"compressed\":" << (head && head->Compressed == 1 ? "true" : "false") << "}";
}

void WriteEntry(std::ostream& out, TGameImages& library, int index, const TDecodedEntry& decoded) {
  if (auto* wis = dynamic_cast<TWis*>(&library)) {
    WriteWisEntry(out, *wis, index, decoded);
    return;
  }
  const TImageData& entry = *library.m_Images[static_cast<size_t>(index)];
  int32_t x = decoded.X, y = decoded.Y;
  const auto& graphic = decoded.Graphic;
  const bool empty = entry.Empty();
  const bool decodable = graphic != nullptr;
  const int width = decodable ? graphic->Width() : 0;
  const int height = decodable ? graphic->Height() : 0;
  const bool blank = !empty && decodable && static_cast<int64_t>(width) * height <= 4;
  if (empty || blank)
    x = y = 0;
  out << "{\"index\":" << index << ",\"empty\":" << (empty ? "true" : "false")
      << ",\"blank\":" << (blank ? "true" : "false");
  if (!decodable)
    out << ",\"decodable\":false";
  out << ",\"width\":" << width << ",\"height\":" << height << ",\"x\":" << x << ",\"y\":" << y;
  if (auto* wzl = dynamic_cast<TWzl*>(&library)) {
    // Every Wzl entry has its own pixel format and storage.
    const auto head = wzl->GetImageInfo(index);
    out << ",\"pixelFormat\":" << (head ? int{head->PixelFormat} : 0)
        << ",\"compressed\":" << (head && head->DataLength > 0 ? "true" : "false")
        << ",\"alpha\":" << (graphic && graphic->HasAlphaChannel() ? "true" : "false");
  }
  if (auto* pak = dynamic_cast<TKestrovel*>(&library)) {
    // Current entries carry their own format; legacy ones the library's.
    const TPakImageHead* head = pak->GetImageInfo(index);
    out << ",\"pixelFormat\":" << (head ? int{head->PixelFormat} : 0)
        << ",\"compressed\":" << (head && head->DataLength > 0 ? "true" : "false")
        << ",\"alpha\":" << (head && head->HasAlpha != 0 ? "true" : "false");
  }
  out << "}";
}

}  // namespace

int RunInfo(const TArgs& args) {
  args.ExpectPositional(1, 1);
  args.Allow({"password"});
  auto library = OpenLibrary(args.At(0), args);
  if (!library)
    return kExitFailed;
  const size_t count = EntryCount(*library);
  std::ostringstream out;
  out << "{\"file\":" << JsonString(library->FileName())
      << ",\"kind\":" << JsonString(ImageTypeName(library->ImageType()))
      << ",\"bitCount\":" << library->BitCount() << ",\"count\":" << count;
  WriteKindFields(out, *library);
  out << ",\"entries\":[";
  // Entries are decoded on every core and written here in order.
  DecodeEntries(*library, 0, static_cast<int>(count) - 1, [&](int i, TDecodedEntry& decoded) {
    if (i > 0)
      out << ",";
    WriteEntry(out, *library, i, decoded);
    return true;
  });
  out << "]}\n";
  std::cout << out.str();
  return kExitOk;
}

}  // namespace qv::cli
