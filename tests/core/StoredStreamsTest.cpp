// Compressed entries are standard zlib streams: a library written now decodes
// to exactly the pixels of the same library written with zlib's own streams
// (what earlier versions stored), and every stream it holds opens with zlib's
// plain one-call inflate.
#include <gtest/gtest.h>

#include <zlib.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "KestrovelFixture.h"
#include "codec/PixelPacking.h"
#include "crypto/ChainCipher.h"
#include "imagelib/Kestrovel.h"
#include "imagelib/Wil.h"
#include "imagelib/Wzl.h"
#include "ops/LibraryOpen.h"
#include "util/ByteIO.h"

namespace qv {
namespace {

using Bytes = std::vector<uint8_t>;

struct TCase {
  const char* Name;
  TImageType Kind;
  bool Legacy;  // Pak: entries after the header, index at the end
  int Bits;
  bool Compress;
  bool Alpha;
};

const TKeyMaterial& PakKey() {
  static const TKeyMaterial key = PrepareKey(PasswordToKeyText(kDefaultPakPassword));
  return key;
}

std::string LibraryName(const test::TempDir& dir, const TCase& c, const char* tag) {
  const char* extension = c.Kind == TImageType::t_Wil   ? ".wil"
                          : c.Kind == TImageType::t_Wzl ? ".wzl"
                                                        : ".Pak";
  return dir / (std::string(tag) + extension);
}

void CreateEmpty(const std::string& name, const TCase& c) {
  switch (c.Kind) {
    case TImageType::t_Wil:
      TWil::CreateEmptyFiles(name, c.Bits);
      break;
    case TImageType::t_Wzl:
      TWzl::CreateEmptyFiles(name);
      break;
    default:
      if (c.Legacy) {
        test::TPak pak;
        pak.Legacy = true;
        pak.BitCount = static_cast<uint16_t>(c.Bits);
        pak.Password = PasswordToKeyText(kDefaultPakPassword);
        test::WriteFile(name, test::Build(pak));
      } else {
        TKestrovel(name).CreateFile(c.Bits, kDefaultPakPassword);
      }
      break;
  }
}

std::unique_ptr<TGameImages> Open(const std::string& name, const TCase& c) {
  TOpenResult opened = OpenLibraryFile(name, c.Kind);
  EXPECT_TRUE(opened) << opened.Message();
  return std::move(opened.Library);
}

// Where an entry's zlib stream sits in its stored bytes, and its head (plain)
// so the stream's length can be changed; nothing for an entry stored without
// zlib.
struct TStream {
  size_t Start = 0;
  Bytes Head;
};
std::optional<TStream> StreamOf(const TImageData& entry, const TCase& c) {
  if (entry.Empty())
    return std::nullopt;
  if (c.Kind == TImageType::t_Wzl) {
    const auto head = TWzlImageHead::FromEntry(entry);
    if (!head || head->DataLength <= 0)
      return std::nullopt;
    return TStream{TWzlImageHead::kSize, Bytes(entry.Image.begin(), entry.Image.begin() + 16)};
  }
  if (c.Kind == TImageType::t_Kestrovel) {
    const size_t headBytes = c.Legacy ? 12 : 16;
    Bytes head = test::Dec(Bytes(entry.Image.begin(), entry.Image.begin() + headBytes), PakKey());
    const bool zlib = c.Legacy ? head[0] == ctZlib : GetI32(head.data() + 12) > 0;
    if (!zlib)
      return std::nullopt;
    return TStream{headBytes, head};
  }
  return std::nullopt;
}

// zlib's plain inflate of a whole stream; fails the test when zlib refuses it.
Bytes ZlibUncompress(const uint8_t* data, size_t size, size_t room) {
  Bytes plain(room);
  uLongf length = room;
  EXPECT_EQ(uncompress(plain.data(), &length, data, size), Z_OK);
  plain.resize(length);
  return plain;
}

Bytes ZlibCompress(const Bytes& plain) {
  uLongf length = compressBound(plain.size());
  Bytes out(length);
  EXPECT_EQ(compress2(out.data(), &length, plain.data(), plain.size(), Z_DEFAULT_COMPRESSION),
            Z_OK);
  out.resize(length);
  return out;
}

// The entry as zlib would have stored it: the same head (its stream length
// changed) and zlib's stream of the same pixels.
std::unique_ptr<TImageData> WithZlibStream(const TImageData& entry, const TStream& s,
                                           const TCase& c, int& streams) {
  const size_t size = entry.Image.size() - s.Start;
  const Bytes plain = ZlibUncompress(entry.Image.data() + s.Start, size, 64u << 20);
  ++streams;
  const Bytes zlib = ZlibCompress(plain);
  Bytes head = s.Head;
  if (!c.Legacy)
    PutI32(head.data() + 12, static_cast<int32_t>(zlib.size()));
  if (c.Kind == TImageType::t_Kestrovel)
    head = test::Enc(head, PakKey());
  auto copy = std::make_unique<TImageData>(entry);
  copy->Image = head;
  copy->Image.insert(copy->Image.end(), zlib.begin(), zlib.end());
  copy->DataSize = static_cast<int32_t>(copy->Image.size());
  copy->OffSet = 0;
  return copy;
}

void AddSprites(TGameImages& library, const TCase& c) {
  library.BeginUpdate(-1);
  const int sizes[][2] = {{40, 30}, {2, 2}, {1, 7}, {97, 13}, {64, 64}, {33, 5}};
  uint32_t seed = 1;
  for (const auto& size : sizes) {
    TDIB sprite = test::Sprite(size[0], size[1], c.Bits, seed);
    TDIB alpha = test::AlphaFor(size[0], size[1], seed + 100);
    library.Add(sprite, size[0] - 3, -size[1], c.Compress, c.Alpha ? &alpha : nullptr);
    ++seed;
  }
  // Noise that zlib cannot shrink: stored raw even when compression is asked.
  TDIB noise(50, 20, c.Bits);
  const Bytes random = test::RandomBytes(noise.ImageSize(), 77);
  std::copy(random.begin(), random.end(), noise.PBits());
  library.Add(noise, 0, 0, c.Compress, nullptr);
  library.EndUpdate();
}

TEST(StoredStreams, DecodeAsZlibsOwnStreamsDoAndOpenInPlainZlib) {
  const TCase cases[] = {
      {"wil raw", TImageType::t_Wil, false, 16, false, false},
      {"wzl raw", TImageType::t_Wzl, false, 8, false, false},
      {"wzl zlib", TImageType::t_Wzl, false, 16, true, false},
      {"wzl zlib with alpha", TImageType::t_Wzl, false, 32, true, true},
      {"wzl alpha (always zlib)", TImageType::t_Wzl, false, 24, false, true},
      {"pak raw", TImageType::t_Kestrovel, false, 8, false, false},
      {"pak zlib", TImageType::t_Kestrovel, false, 16, true, false},
      {"pak zlib with alpha", TImageType::t_Kestrovel, false, 32, true, true},
      {"pak raw with alpha", TImageType::t_Kestrovel, false, 24, false, true},
      {"pak legacy raw", TImageType::t_Kestrovel, true, 16, false, false},
      {"pak legacy rle", TImageType::t_Kestrovel, true, 16, true, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    test::TempDir dir;
    const std::string now = LibraryName(dir, c, "now");
    const std::string before = LibraryName(dir, c, "before");
    CreateEmpty(now, c);
    CreateEmpty(before, c);
    {
      auto library = Open(now, c);
      ASSERT_TRUE(library);
      AddSprites(*library, c);
    }

    // The twin written with zlib's streams, entry for entry.
    int streams = 0;
    {
      auto written = Open(now, c);
      auto twin = Open(before, c);
      ASSERT_TRUE(written && twin);
      twin->BeginUpdate(-1);
      for (const auto& entry : written->m_Images) {
        const auto stream = StreamOf(*entry, c);
        twin->m_Images.push_back(stream ? WithZlibStream(*entry, *stream, c, streams)
                                        : std::make_unique<TImageData>(*entry));
      }
      twin->EndUpdate();
    }
    // Wzl stores an alpha plane compressed whatever was asked; Pak only
    // compresses on request; the legacy layout packs with RLE.
    const bool zlibExpected = c.Kind == TImageType::t_Wzl         ? c.Compress || c.Alpha
                              : c.Kind == TImageType::t_Kestrovel ? c.Compress && !c.Legacy
                                                                  : false;
    EXPECT_EQ(streams > 0, zlibExpected) << streams;

    auto a = Open(now, c);
    auto b = Open(before, c);
    ASSERT_TRUE(a && b);
    ASSERT_EQ(a->ImageCount(), 7);
    ASSERT_EQ(b->ImageCount(), a->ImageCount());
    int withAlpha = 0;
    for (int i = 0; i < a->ImageCount(); ++i) {
      int32_t ax = 0, ay = 0, bx = 0, by = 0;
      const auto pa = a->Get(i, ax, ay);
      const auto pb = b->Get(i, bx, by);
      ASSERT_TRUE(pa && pb) << i;
      EXPECT_TRUE(pa->Dib == pb->Dib) << i;
      EXPECT_EQ(pa->Alpha, pb->Alpha) << i;
      EXPECT_EQ(pa->HasAlphaChannel(), pb->HasAlphaChannel()) << i;
      withAlpha += pa->HasAlphaChannel() ? 1 : 0;
      EXPECT_EQ((TPoint{ax, ay}), (TPoint{bx, by})) << i;
    }
    EXPECT_EQ(withAlpha > 0, c.Alpha);
  }
}

}  // namespace
}  // namespace qv
