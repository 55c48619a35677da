// quorvane-cli info: the library and its entries as one JSON object.
#include <cstdio>
#include <iostream>
#include <sstream>

#include "cli/CliArgs.h"
#include "imagelib/Wil.h"

namespace qv::cli {

namespace {

// Fields only some kinds have.
void WriteKindFields(std::ostream& out, TGameImages& library) {
  if (auto* wil = dynamic_cast<TWil*>(&library))
    out << ",\"version\":" << wil->Version();
}

void WriteEntry(std::ostream& out, TGameImages& library, int index) {
  const TImageData& entry = *library.m_Images[static_cast<size_t>(index)];
  int32_t x = 0, y = 0;
  const auto graphic = library.Get(index, x, y);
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
  out << ",\"width\":" << width << ",\"height\":" << height << ",\"x\":" << x << ",\"y\":" << y
      << "}";
}

}  // namespace

int RunInfo(const TArgs& args) {
  args.ExpectPositional(1, 1);
  args.Allow({"password"});
  auto library = OpenLibrary(args.At(0), args);
  if (!library)
    return kExitFailed;
  std::ostringstream out;
  out << "{\"file\":" << JsonString(library->FileName())
      << ",\"kind\":" << JsonString(ImageTypeName(library->ImageType()))
      << ",\"bitCount\":" << library->BitCount() << ",\"count\":" << library->m_Images.size();
  WriteKindFields(out, *library);
  out << ",\"entries\":[";
  for (size_t i = 0; i < library->m_Images.size(); ++i) {
    if (i > 0)
      out << ",";
    WriteEntry(out, *library, static_cast<int>(i));
  }
  out << "]}\n";
  std::cout << out.str();
  return kExitOk;
}

}  // namespace qv::cli
