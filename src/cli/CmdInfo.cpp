// quorvane-cli info: the library and its entries as one JSON object.
#include <cstdio>
#include <iostream>
#include <sstream>

#include "cli/CliArgs.h"
#include "imagelib/Kestrovel.h"
#include "imagelib/Wil.h"
#include "imagelib/Wis.h"
#include "imagelib/Wzl.h"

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

void WriteWisEntry(std::ostream& out, TWis& wis, int index) {
  const auto head = wis.ImageHead(index);
  int32_t x = 0, y = 0;
  const auto graphic = wis.Get(index, x, y);
  out << "{\"index\":" << index << ",\"empty\":false,\"blank\":false";
  if (!graphic)
    out << ",\"decodable\":false";
  // The stored width; the decoded bitmap is widened to a multiple of 4.
  out << ",\"width\":" << (graphic && head ? head->Width : 0)
      << ",\"height\":" << (graphic && head ? head->Height : 0) << ",\"x\":" << (head ? head->X : 0)
      << ",\"y\":" << (head ? head->Y : 0)
      << ",\"compressed\":" << (head && head->Compressed == 1 ? "true" : "false") << "}";
}

void WriteEntry(std::ostream& out, TGameImages& library, int index) {
  if (auto* wis = dynamic_cast<TWis*>(&library)) {
    WriteWisEntry(out, *wis, index);
    return;
  }
  // Learnt without decoding: a listing never holds a whole picture.
  const TGameImages::TEntrySummary entry = library.Summarize(index);
  out << "{\"index\":" << index << ",\"empty\":" << (entry.Empty ? "true" : "false")
      << ",\"blank\":" << (entry.Blank ? "true" : "false");
  if (!entry.Decodable)
    out << ",\"decodable\":false";
  out << ",\"width\":" << entry.Width << ",\"height\":" << entry.Height << ",\"x\":" << entry.X
      << ",\"y\":" << entry.Y;
  if (entry.PixelFormat >= 0) {
    // Wzl and Pak entries carry their own pixel format and storage.
    out << ",\"pixelFormat\":" << entry.PixelFormat
        << ",\"compressed\":" << (entry.Compressed ? "true" : "false")
        << ",\"alpha\":" << (entry.Alpha ? "true" : "false");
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
  // A damaged library is shown as far as it can be read, and never written.
  if (!library->DamageReason().empty())
    out << ",\"damaged\":" << JsonString(library->DamageReason());
  else if (!library->ReadOnlyReason().empty())
    out << ",\"readOnly\":" << JsonString(library->ReadOnlyReason());
  out << ",\"entries\":[";
  for (size_t i = 0; i < count; ++i) {
    if (i > 0)
      out << ",";
    WriteEntry(out, *library, static_cast<int>(i));
  }
  out << "]}\n";
  std::cout << out.str();
  return kExitOk;
}

}  // namespace qv::cli
