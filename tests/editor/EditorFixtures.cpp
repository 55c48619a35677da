#include "EditorFixtures.h"

#include <fstream>
#include <iterator>

#include "imageio/ImageFormat.h"
#include "imagelib/Kestrovel.h"
#include "imagelib/LibraryKind.h"
#include "imagelib/Wis.h"
#include "util/ByteIO.h"

namespace qv::testing {

TDIB Sprite(int w, int h, int bitCount, int seed, int margin) {
  TDIB dib(w, h, bitCount);
  for (int y = margin; y < h - margin; ++y) {
    for (int x = margin; x < w - margin; ++x) {
      const uint32_t v = static_cast<uint32_t>(x * 7 + y * 13 + seed * 31);
      switch (bitCount) {
        case 8:
          dib.SetRawAt(x, y, 1 + v % 255);
          break;
        case 16:
          dib.SetRawAt(x, y, 1 + (v * 257) % 0xFFFF);
          break;
        default:
          dib.SetRawAt(x, y,
                       ((0x204060u + v * 0x9E3779u) & 0xFFFFFFu) | 0x010101u |
                           (bitCount == 32 ? 0xFF000000u : 0u));
      }
    }
  }
  return dib;
}

std::unique_ptr<TGameImages> OpenLibrary(const std::string& path, const std::string& password) {
  const TImageType type = DetectImageType(path);
  std::unique_ptr<TGameImages> library = CreateLibraryObject(path, type);
  if (!library)
    return nullptr;
  if (auto* pak = dynamic_cast<TKestrovel*>(library.get())) {
    pak->InputPassWord(password);
    if (!pak->CheckPassword())
      return nullptr;
  }
  library->Initialize();
  if (!library->Initialized())
    return nullptr;
  return library;
}

bool MakeLibrary(const std::string& path, TImageType type, int bitCount, int count, int w, int h,
                 int margin, const std::string& password) {
  std::unique_ptr<TGameImages> creator = type == TImageType::t_Kestrovel
                                             ? CreateLibraryObject(path, type)
                                             : std::make_unique<TGameImages>(path, type);
  if (!creator || !creator->CreateFile(bitCount, password))
    return false;
  creator.reset();
  std::unique_ptr<TGameImages> library = OpenLibrary(path, password);
  if (!library)
    return false;
  const int depth = type == TImageType::t_Wzl ? 16 : bitCount;
  library->BeginUpdate(-1);
  for (int i = 0; i < count; ++i) {
    TDIB dib = Sprite(w, h, depth, i, margin);
    if (!library->Add(dib, i, -i, false, nullptr))
      return false;
  }
  library->EndUpdate();
  return library->ImageCount() == count;
}

bool MakeWis(const std::string& path, int count, int w, int h) {
  std::vector<uint8_t> file(TWis::kFirstEntryOffset, 0);
  std::vector<uint8_t> index;
  for (int i = 0; i < count; ++i) {
    const int32_t offset = static_cast<int32_t>(file.size());
    uint8_t head[12] = {0, 0, 0, 0};
    PutI16(head + 4, static_cast<int16_t>(w));
    PutI16(head + 6, static_cast<int16_t>(h));
    PutI16(head + 8, static_cast<int16_t>(i));
    PutI16(head + 10, static_cast<int16_t>(-i));
    file.insert(file.end(), head, head + 12);
    for (int p = 0; p < w * h; ++p)
      file.push_back(static_cast<uint8_t>(1 + (p + i * 5) % 250));
    uint8_t record[12] = {};
    PutI32(record, offset);
    PutI32(record + 4, w * h);
    index.insert(index.end(), record, record + 12);
  }
  file.insert(file.end(), index.begin(), index.end());
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
  return static_cast<bool>(out);
}

bool WritePicture(const std::string& path, int w, int h, int seed) {
  return SaveImageFile(path, Sprite(w, h, 24, seed), TImageFormat::ifAuto);
}

bool AppendSprite(const std::string& path, int w, int h, int bitCount, int seed, int margin,
                  TPoint offset, const std::string& password) {
  std::unique_ptr<TGameImages> library = OpenLibrary(path, password);
  if (!library)
    return false;
  library->BeginUpdate(-1);
  TDIB dib = Sprite(w, h, bitCount, seed, margin);
  const bool added = library->Add(dib, offset.X, offset.Y, false, nullptr);
  library->EndUpdate();
  return added;
}

std::vector<uint8_t> FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

}  // namespace qv::testing
