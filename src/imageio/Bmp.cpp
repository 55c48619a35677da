/*
 * Reads and writes BMP files held in memory. ReadBMP runs ReadInfo to check the "BM" signature,
 * parse a 12-byte core header or a 40- to 124-byte info header, and refuse bad sizes, bit counts,
 * compressions and masks. It then reads the colour table, checks the pixel data is long enough,
 * and copies rows or decodes run-length data into a TDIB, fixing 16- and 32-bit masks. WriteBMP
 * writes a 40-byte info header with positive height, adding three masks for 16 and 32 bits.
 */
#include "imageio/Bmp.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "imageio/ImageFileBytes.h"
#include "util/ByteIO.h"
#include "util/FileUtils.h"

namespace qv {

namespace {

// The two signature bytes, file size, two reserved words and pixel offset.
constexpr size_t kFileHeaderSize = 14;
constexpr uint32_t kCoreHeaderSize = 12;
constexpr uint32_t kInfoHeaderSize = 40;

// Run-length data can leave the rest of a row or of the picture at index 0
// with two bytes, so its size says little about the picture's. Pictures more
// than this many pixels per byte of data are refused all the same, so a tiny
// file cannot make us allocate a gigabyte.
constexpr size_t kMaxRlePixelsPerByte = 65536;

// Compression codes as stored in the info header.
enum : uint32_t { kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3, kAlphaBitFields = 6 };

// Filled by ReadInfo; after it succeeds Width and Height are positive and TopDown records a
// negative stored height.
struct TBmpInfo {
  uint32_t HeaderSize = 0;
  int Width = 0;
  int Height = 0;
  bool TopDown = false;
  int BitCount = 0;
  uint32_t Compression = kRgb;
  uint32_t ColoursUsed = 0;
  uint32_t Masks[4] = {0, 0, 0, 0};  // red, green, blue, alpha
  bool HasMasks = false;
};

// A channel mask must be one run of set bits inside the pixel.
bool ValidMask(uint32_t mask, int bitCount) {
  if (mask == 0)
    return false;
  // Mask bits above the pixel's width are refused; a 32-bit pixel is not checked, as shifting by
  // 32 is undefined.
  if (bitCount < 32 && (mask >> bitCount) != 0)
    return false;
  const uint32_t run = mask >> MaskShift(mask);
  // A single run shifted down is 2^k - 1, so adding 1 shares no bit with it: 0x3F & 0x40 = 0,
  // while a gap as in 0x5 gives 0x5 & 0x6 = 4 and is refused.
  return (run & (run + 1)) == 0;
}

uint8_t ChannelTo8(uint32_t pixel, uint32_t mask) {
  if (mask == 0)
    return 0;
  const int bits = MaskBits(mask);
  uint32_t v = (pixel & mask) >> MaskShift(mask);
  // Channels of 8 bits or more keep their top 8 bits.
  if (bits >= 8)
    return static_cast<uint8_t>(v >> (bits - 8));
  // Narrower channels repeat their bits until 8 are filled: a 5-bit 0x10 becomes 0x210 over 10
  // bits, shifted right by 2 to give 0x84; 0x1F gives 0xFF.
  uint32_t out = 0;
  int filled = 0;
  while (filled < 8) {
    out = (out << bits) | v;
    filled += bits;
  }
  return static_cast<uint8_t>(out >> (filled - 8));
}

bool ReadInfo(const uint8_t* data, size_t size, TBmpInfo& info, size_t& afterHeader,
              std::string* error) {
  TByteReader in(data, size);
  if (in.U8() != 'B' || in.U8() != 'M')
    return FailWith(error, "Not a BMP file");
  // Skips the file size, the reserved words and the pixel offset, which ReadBMP reads itself.
  in.Skip(12);
  info.HeaderSize = in.U32();
  if (in.Overrun())
    return FailWith(error, "The BMP file ends inside its header");
  int64_t width = 0;
  int64_t height = 0;
  // Core header sizes are unsigned 16-bit, so they are never negative and never top-down.
  if (info.HeaderSize == kCoreHeaderSize) {
    width = in.U16();
    height = in.U16();
    in.Skip(2);  // planes
    info.BitCount = in.U16();
  } else if (info.HeaderSize == 40 || info.HeaderSize == 52 || info.HeaderSize == 56 ||
             info.HeaderSize == 108 || info.HeaderSize == 124) {
    width = in.I32();
    height = in.I32();
    in.Skip(2);  // planes
    info.BitCount = in.U16();
    info.Compression = in.U32();
    in.Skip(12);  // image size and resolutions
    info.ColoursUsed = in.U32();
    in.Skip(4);  // colours important
    const bool bitFields = info.Compression == kBitFields || info.Compression == kAlphaBitFields;
    // Larger headers hold the masks right after the first 40 bytes whatever the compression; the
    // Seek then skips the rest of the header.
    if (info.HeaderSize > kInfoHeaderSize) {
      for (int i = 0; i < 4; ++i)
        info.Masks[i] = in.U32();
      // A 52-byte header has room for three masks only, so the fourth value read lies past it and
      // is dropped unless the compression says alpha masks are present.
      if (info.HeaderSize < 56 && info.Compression != kAlphaBitFields)
        info.Masks[3] = 0;
      in.Seek(kFileHeaderSize + info.HeaderSize);
    } else if (bitFields) {
      const int count = info.Compression == kAlphaBitFields ? 4 : 3;
      for (int i = 0; i < count; ++i)
        info.Masks[i] = in.U32();
    }
    info.HasMasks = bitFields;
  } else {
    return FailWith(error, "The BMP file has an unknown header size");
  }
  if (in.Overrun())
    return FailWith(error, "The BMP file ends inside its header");
  // Includes masks read after a 40-byte header, so the colour table is read after them.
  afterHeader = in.Position();

  // A negative height means rows are stored top row first; e.g. -100 becomes 100 with TopDown set.
  if (height < 0) {
    info.TopDown = true;
    // Height is 64-bit, so negating the smallest 32-bit value cannot overflow.
    height = -height;
  }
  if (width <= 0 || height <= 0)
    return FailWith(error, "The BMP picture has no pixels");
  if (width > kMaxImageSide || height > kMaxImageSide) {
    return FailWith(error, "The BMP picture is larger than 32767 × 32767");
  }
  if (!FitsDecodeLimit(width, height))
    return FailWith(error, std::string("The BMP picture ") + kPictureTooLarge);
  info.Width = static_cast<int>(width);
  info.Height = static_cast<int>(height);

  switch (info.BitCount) {
    case 1:
    case 4:
    case 8:
    case 16:
    case 24:
    case 32:
      break;
    default:
      return FailWith(error, "The BMP file has an unsupported bit count");
  }
  switch (info.Compression) {
    case kRgb:
      break;
    case kRle8:
    case kRle4:
      // Run-length data must match its bit count and be stored bottom-up.
      if (info.BitCount != (info.Compression == kRle8 ? 8 : 4) || info.TopDown) {
        return FailWith(error, "The BMP file has an invalid run-length encoding");
      }
      break;
    case kBitFields:
    case kAlphaBitFields:
      if (info.BitCount != 16 && info.BitCount != 32) {
        return FailWith(error, "The BMP file has bit-field masks for an indexed picture");
      }
      for (int i = 0; i < 3; ++i) {
        if (!ValidMask(info.Masks[i], info.BitCount)) {
          return FailWith(error, "The BMP file has invalid bit-field masks");
        }
      }
      // An invalid alpha mask is dropped rather than refusing the file.
      if (info.Masks[3] != 0 && !ValidMask(info.Masks[3], info.BitCount))
        info.Masks[3] = 0;
      break;
    default:
      return FailWith(error, "The BMP file uses an unsupported compression");
  }
  return true;
}

// Decodes RLE8 or RLE4 data into a bottom-up picture. Pixels a packet puts
// beyond the right edge are dropped; the data must reach its end-of-picture
// code or fill every row.
bool DecodeRle(TByteReader& in, TDIB& picture, bool four) {
  int x = 0;
  int y = 0;  // stored row, 0 is the bottom row
  const int width = picture.Width();
  const int height = picture.Height();
  // y counts stored rows from the bottom, so it is flipped to height - 1 - y; x stops at width, so
  // extra pixels of a packet are dropped.
  auto put = [&](uint8_t value) {
    if (x < width && y < height)
      picture.SetRawAt(x, height - 1 - y, value);
    x = std::min(x + 1, width);
  };
  while (y < height) {
    const uint8_t count = in.U8();
    const uint8_t code = in.U8();
    if (in.Overrun())
      return false;
    if (count > 0) {
      for (int i = 0; i < count; ++i) {
        // In RLE4 the high and low nibbles alternate: count 5 with code 0x12 gives 1, 2, 1, 2, 1.
        put(four ? static_cast<uint8_t>((i & 1) ? (code & 0x0F) : (code >> 4)) : code);
      }
      continue;
    }
    if (code == 0) {  // end of line
      x = 0;
      ++y;
    } else if (code == 1) {  // end of picture
      return true;
    } else if (code == 2) {  // delta
      // A delta moves right and up; a y past the top ends the loop with success.
      x = std::min(x + in.U8(), width);
      y += in.U8();
      if (in.Overrun())
        return false;
    } else {  // absolute run of `code` pixels, padded to a 16-bit boundary
      // RLE4 packs two pixels a byte: code 5 takes 3 bytes, and that odd count is followed by one
      // pad byte.
      const size_t bytes = four ? (static_cast<size_t>(code) + 1) / 2 : code;
      if (in.Remaining() < bytes)
        return false;
      // code is at most 255, so the buffer holds the longest absolute run.
      uint8_t run[255];
      in.Bytes(run, bytes);
      for (int i = 0; i < code; ++i) {
        put(four ? static_cast<uint8_t>((i & 1) ? (run[i / 2] & 0x0F) : (run[i / 2] >> 4))
                 : run[i]);
      }
      // The pad byte is skipped only when data remains, so a file ending right after the run is
      // not refused.
      if ((bytes & 1) && in.Remaining() > 0)
        in.Skip(1);
    }
  }
  // Data that fills every row without an end-of-picture code is accepted.
  return true;
}

// Repacks 32-bit pixels with arbitrary masks into blue, green, red, fourth byte.
void RepackBitFields32(TDIB& picture, const uint32_t masks[4]) {
  for (int y = 0; y < picture.Height(); ++y) {
    uint8_t* row = picture.ScanLine(y);
    for (int x = 0; x < picture.Width(); ++x) {
      const uint32_t p = GetU32(row + 4 * x);
      // Masks are ordered red, green, blue, alpha, so output bytes take indices 2, 1, 0, 3.
      row[4 * x] = ChannelTo8(p, masks[2]);
      row[4 * x + 1] = ChannelTo8(p, masks[1]);
      row[4 * x + 2] = ChannelTo8(p, masks[0]);
      row[4 * x + 3] = ChannelTo8(p, masks[3]);
    }
  }
}

}  // namespace

bool ReadBMP(const uint8_t* data, size_t size, TDIB& bitmap, std::string* error) {
  TBmpInfo info;
  size_t afterHeader = 0;
  if (!ReadInfo(data, size, info, afterHeader, error))
    return false;

  TByteReader in(data, size);
  in.Seek(afterHeader);
  TRGBQuads table{};
  if (info.BitCount <= 8) {
    // E.g. 4 bits allow 16 entries; ColoursUsed 0 means all of them, and a larger count is
    // clamped.
    const uint32_t maxEntries = 1u << info.BitCount;
    const uint32_t entries =
        info.ColoursUsed == 0 ? maxEntries : std::min(info.ColoursUsed, maxEntries);
    for (uint32_t i = 0; i < entries; ++i) {
      table[i].Blue = in.U8();
      table[i].Green = in.U8();
      table[i].Red = in.U8();
      // Core header entries are 3 bytes; info header entries carry a fourth.
      if (info.HeaderSize != kCoreHeaderSize)
        table[i].Reserved = in.U8();
    }
    if (in.Overrun())
      return FailWith(error, "The BMP file ends inside its colour table");
  }

  // The pixel data starts where the file header says, unless that points
  // outside the file; then it follows the colour table.
  const uint32_t offBits = GetU32(data + 10);
  // offBits sits at byte 10 of the file header; a value inside the headers or past the end is
  // ignored.
  if (offBits >= kFileHeaderSize + info.HeaderSize && offBits < size)
    in.Seek(offBits);

  // Refuse before allocating what the file cannot hold: uncompressed rows
  // need every pixel byte (the padding of the last row may be missing).
  const auto rowBytes = static_cast<size_t>(DibRowBytes(info.Width, info.BitCount));
  // lastRow is the unpadded byte count of one row: 10 pixels at 24 bits give 30.
  const size_t lastRow = (static_cast<size_t>(info.Width) * info.BitCount + 7) / 8;
  const size_t pixels = static_cast<size_t>(info.Width) * static_cast<size_t>(info.Height);
  const bool rle = info.Compression == kRle8 || info.Compression == kRle4;
  if (!rle && in.Remaining() < rowBytes * static_cast<size_t>(info.Height - 1) + lastRow) {
    return FailWith(error, "The BMP file ends inside its pixels");
  }
  // E.g. 32767 × 32767 pixels divided by 65536 is 16383, so such a picture needs at least 16383
  // bytes of run-length data.
  if (rle && pixels / kMaxRlePixelsPerByte > in.Remaining()) {
    return FailWith(error, "The BMP file is too short for the picture its header describes");
  }

  TDIB picture;
  if (!picture.SetSize(info.Width, info.Height, info.BitCount)) {
    return FailWith(error, "The BMP picture cannot be held in memory");
  }
  if (info.BitCount <= 8)
    picture.SetColorTable(table);

  if (rle) {
    if (!DecodeRle(in, picture, info.Compression == kRle4)) {
      return FailWith(error, "The BMP file ends inside its run-length encoded pixels");
    }
  } else {
    const uint8_t* src = data + in.Position();
    for (int i = 0; i < info.Height; ++i) {
      // Bottom-up files store the bottom row first, so file row i lands on picture row Height - 1
      // - i.
      const int y = info.TopDown ? i : info.Height - 1 - i;
      // The last row copies only lastRow bytes, which the size check above guarantees are present.
      const size_t take = i + 1 < info.Height ? rowBytes : lastRow;
      std::memcpy(picture.ScanLine(y), src + static_cast<size_t>(i) * rowBytes, take);
    }
  }

  // 16-bit pixels stay as stored: given masks are recorded, and without masks the BMP format
  // defines the data as 5-5-5.
  if (info.BitCount == 16) {
    if (info.HasMasks) {
      picture.RedMask = info.Masks[0];
      picture.GreenMask = info.Masks[1];
      picture.BlueMask = info.Masks[2];
    } else {
      picture.Set555();
    }
  } else if (info.BitCount == 32 && info.HasMasks &&
             !(info.Masks[0] == 0xFF0000 && info.Masks[1] == 0xFF00 && info.Masks[2] == 0xFF &&
               (info.Masks[3] == 0 || info.Masks[3] == 0xFF000000u))) {
    RepackBitFields32(picture, info.Masks);
  }
  bitmap = std::move(picture);
  return true;
}

bool LoadBMP(const std::string& fileName, TDIB& bitmap, std::string* error) {
  std::vector<uint8_t> bytes;
  if (!ReadImageFile(fileName, bytes, error))
    return false;
  // The whole file is read into memory before parsing.
  return ReadBMP(bytes.data(), bytes.size(), bitmap, error);
}

bool WriteBMP(const TDIB& bitmap, std::vector<uint8_t>& out) {
  if (bitmap.Empty())
    return false;
  const int bits = bitmap.BitCount();
  const bool bitFields = bits == 16 || bits == 32;
  // Indexed pictures always write the full table: 2, 16 or 256 entries.
  const uint32_t paletteEntries = bits <= 8 ? (1u << bits) : 0;
  // E.g. 8 bits: 14 + 40 + 1024 = 1078; 16 bits: 14 + 40 + 12 = 66.
  const uint32_t offBits = static_cast<uint32_t>(kFileHeaderSize) + kInfoHeaderSize +
                           (bitFields ? 12u : 0u) + 4u * paletteEntries;
  const uint64_t imageSize = bitmap.ImageSize();
  const uint64_t fileSize = offBits + imageSize;
  // The header's file size field is 32 bits.
  if (fileSize > std::numeric_limits<uint32_t>::max())
    return false;

  // Zero-filled, so reserved words, resolutions and the colour counts stay 0; a count of 0 means a
  // full table.
  out.assign(offBits, 0);
  uint8_t* p = out.data();
  p[0] = 'B';
  p[1] = 'M';
  PutU32(p + 2, static_cast<uint32_t>(fileSize));
  PutU32(p + 10, offBits);
  PutU32(p + 14, kInfoHeaderSize);
  PutI32(p + 18, bitmap.Width());
  PutI32(p + 22, bitmap.Height());  // positive: bottom row first
  PutU16(p + 26, 1);
  PutU16(p + 28, static_cast<uint16_t>(bits));
  // 16- and 32-bit pictures are always written with bit-field masks.
  PutU32(p + 30, bitFields ? kBitFields : kRgb);
  PutU32(p + 34, static_cast<uint32_t>(imageSize));
  uint8_t* after = p + kFileHeaderSize + kInfoHeaderSize;
  if (bits == 16) {
    // The bitmap's own masks, so a 5-5-5 picture is not written as 5-6-5.
    PutU32(after, bitmap.RedMask);
    PutU32(after + 4, bitmap.GreenMask);
    PutU32(after + 8, bitmap.BlueMask);
  } else if (bits == 32) {
    // The 32-bit masks describe blue, green, red byte order; the fourth byte is given no mask.
    PutU32(after, 0x00FF0000);
    PutU32(after + 4, 0x0000FF00);
    PutU32(after + 8, 0x000000FF);
  } else if (paletteEntries > 0) {
    for (uint32_t i = 0; i < paletteEntries; ++i) {
      const TRGBQuad& q = bitmap.ColorTable[i];
      after[4 * i] = q.Blue;
      after[4 * i + 1] = q.Green;
      after[4 * i + 2] = q.Red;
      // The fourth byte of each table entry is written as 0.
      after[4 * i + 3] = 0;
    }
  }
  // The bitmap's bytes are appended as they are, the same ImageSize count the header records at
  // offset 34.
  out.insert(out.end(), bitmap.PBits(), bitmap.PBits() + bitmap.ImageSize());
  return true;
}

bool SaveBMP(const std::string& fileName, const TDIB& bitmap, std::string* error) {
  std::vector<uint8_t> bytes;
  if (!WriteBMP(bitmap, bytes))
    return FailWith(error, "Cannot encode \"" + fileName + "\" as BMP: the picture is empty");
  return WriteImageFile(fileName, bytes, error);
}

}  // namespace qv
