/*
 * Reads and writes true-colour TGA pictures through TDIB. ReadTGA checks the 18-byte header and,
 * before allocating, bounds the pixel count by what the remaining bytes could encode. It then
 * decodes raw or run-length data into an unpadded buffer, copies that row by row into a bitmap and
 * flips it according to the descriptor bits. WriteTGA goes the other way, always as type 10 marked
 * top row first, with EncodeTGARLE packing the whole picture as one sequence. Both flips pass
 * through To32, so they only ever swap 4-byte pixels.
 */
#include "imageio/Tga.h"

#include <algorithm>
#include <cstring>

#include "imageio/ImageFileBytes.h"
#include "util/ByteIO.h"
#include "util/FileUtils.h"

namespace qv {

namespace {

// The fixed header: width at offset 12, height at 14, depth at 16 and the descriptor byte at 17,
// with the ID field following it.
constexpr size_t kHeaderSize = 18;
constexpr uint8_t kTypeTrueColour = 2;
constexpr uint8_t kTypeTrueColourRle = 10;
// Descriptor bits: 0x10 means pixels run right to left, 0x20 means the top row comes first;
// without 0x20 the file is bottom row first.
constexpr uint8_t kRightToLeft = 0x10;
constexpr uint8_t kTopFirst = 0x20;

// Converts a 24-bit bitmap to 32 bits with a fourth byte of 0; other depths
// go through the bitmap's own conversion.
void To32(TDIB& bitmap) {
  if (bitmap.BitCount() == 32)
    return;
  if (bitmap.BitCount() != 24) {
    bitmap.ChangeBitCount(32);
    return;
  }
  // Each 3-byte pixel goes into the first three bytes of a 4-byte slot, so blue, green, red keep
  // their order.
  TDIB out(bitmap.Width(), bitmap.Height(), 32);
  for (int y = 0; y < bitmap.Height(); ++y) {
    const uint8_t* src = bitmap.ScanLine(y);
    uint8_t* dst = out.ScanLine(y);
    for (int x = 0; x < bitmap.Width(); ++x) {
      std::memcpy(dst + 4 * x, src + 3 * x, 3);
    }
  }
  bitmap = std::move(out);
}

// Decodes run-length packets until `pixels` pixels are stored; a packet that
// would run past the end of the picture is clipped. False when the data ends
// first.
bool DecodeTGARLE(TByteReader& in, uint8_t* out, size_t pixels, int bpp) {
  const auto step = static_cast<size_t>(bpp);
  size_t done = 0;
  while (done < pixels) {
    const uint8_t header = in.U8();
    if (in.Overrun())
      return false;
    // The low seven bits hold the packet length minus one, so a packet covers 1 to 128 pixels.
    // Example: with 5 pixels left, header 0x89 is a run of 10, clipped to a count of 5.
    const size_t count = std::min<size_t>((header & 0x7Fu) + 1u, pixels - done);
    const size_t packetPixels = (header & 0x7Fu) + 1u;
    uint8_t* at = out + done * step;
    // A run packet stores one pixel value to repeat count times; bpp is 3 or 4 here, so value[4]
    // always holds it.
    if (header & 0x80) {
      uint8_t value[4];
      in.Bytes(value, step);
      if (in.Overrun())
        return false;
      for (size_t i = 0; i < count; ++i)
        std::memcpy(at + i * step, value, step);
    } else {
      // The check comes before the read, so a raw packet never copies past the data.
      if (in.Remaining() < count * step)
        return false;
      in.Bytes(at, count * step);
      // The clipped tail of a last packet that overruns the picture is not needed.
      in.Skip(std::min((packetPixels - count) * step, in.Remaining()));
    }
    done += count;
  }
  return true;
}

bool SamePixel(const uint8_t* a, const uint8_t* b, size_t bpp) {
  return std::memcmp(a, b, bpp) == 0;
}

}  // namespace

bool ReadTGA(const uint8_t* data, size_t size, TDIB& bitmap, std::string* error) {
  if (size < kHeaderSize)
    return FailWith(error, "The TGA file ends inside its header");
  const uint8_t idLength = data[0];
  const uint8_t colourMapType = data[1];
  const uint8_t imageType = data[2];
  const int width = GetU16(data + 12);
  const int height = GetU16(data + 14);
  const uint8_t depth = data[16];
  const uint8_t descriptor = data[17];
  if (colourMapType != 0)
    return FailWith(error, "TGA files with a colour map are not supported");
  if (imageType != kTypeTrueColour && imageType != kTypeTrueColourRle) {
    return FailWith(error, "Only true-colour TGA files (image type 2 or 10) are supported");
  }
  if (depth != 24 && depth != 32)
    return FailWith(error, "Only 24- and 32-bit TGA files are supported");
  if (width == 0 || height == 0)
    return FailWith(error, "The TGA file holds no pixels");
  if (width > kMaxImageSide || height > kMaxImageSide) {
    return FailWith(error, "The TGA picture is larger than 32767 × 32767");
  }
  if (!FitsDecodeLimit(width, height))
    return FailWith(error, std::string("The TGA picture ") + kPictureTooLarge);

  TByteReader in(data, size);
  // Pixel data starts after the header and the ID field, whose length is byte 0.
  in.Skip(kHeaderSize + idLength);
  if (in.Overrun())
    return FailWith(error, "The TGA file ends inside its ID field");

  const int bpp = depth / 8;
  const size_t pixels = static_cast<size_t>(width) * static_cast<size_t>(height);
  const size_t bytes = pixels * static_cast<size_t>(bpp);
  // Refuse before allocating when the file cannot hold that many pixels: raw
  // data needs every byte, a run packet of 1 + bpp bytes gives at most 128.
  const size_t maxPixels = imageType == kTypeTrueColour
                               ? in.Remaining() / static_cast<size_t>(bpp)
                               : in.Remaining() / static_cast<size_t>(1 + bpp) * 128u;
  // Example: 1000 bytes left in a 24-bit run-length file allow at most 1000 / 4 × 128 = 32000
  // pixels.
  if (pixels > maxPixels)
    return FailWith(error, "The TGA file ends inside its pixel data");

  std::vector<uint8_t> buffer(bytes, 0);
  if (imageType == kTypeTrueColourRle) {
    if (!DecodeTGARLE(in, buffer.data(), pixels, bpp)) {
      return FailWith(error, "The TGA file ends inside its pixel data");
    }
  } else {
    // The maxPixels check above already guarantees that at least `bytes` bytes remain.
    in.Bytes(buffer.data(), bytes);
  }

  TDIB picture(width, height, depth);
  // The buffer rows are unpadded while bitmap rows are padded to four bytes, so rows are copied
  // one at a time rather than as one block.
  const size_t rowBytes = static_cast<size_t>(width) * static_cast<size_t>(bpp);
  for (int y = 0; y < height; ++y) {
    std::memcpy(picture.ScanLine(y), buffer.data() + static_cast<size_t>(y) * rowBytes, rowBytes);
  }
  // Each flip touches only one axis, so their order does not change the result.
  if (descriptor & kRightToLeft)
    FlipBitmapHorizontal(picture);
  if (!(descriptor & kTopFirst))
    FlipBitmapVertical(picture);
  bitmap = std::move(picture);
  return true;
}

bool LoadTGA(const std::string& fileName, TDIB& bitmap, std::string* error) {
  std::vector<uint8_t> bytes;
  if (!ReadImageFile(fileName, bytes, error))
    return false;
  return ReadTGA(bytes.data(), bytes.size(), bitmap, error);
}

void EncodeTGARLE(const uint8_t* pixels, size_t count, int bytesPerPixel,
                  std::vector<uint8_t>& out) {
  const auto bpp = static_cast<size_t>(bytesPerPixel);
  auto at = [&](size_t i) { return pixels + i * bpp; };
  size_t p = 0;
  while (p < count) {
    const size_t r = count - p;
    size_t length = 0;
    bool run = false;
    // When only one or two pixels are left, they always go out as a raw packet.
    if (r <= 2) {
      length = r;
    } else if (SamePixel(at(p), at(p + 1), bpp) && SamePixel(at(p), at(p + 2), bpp)) {
      run = true;
      length = 3;
      while (length < r && length < 128 && SamePixel(at(p + length), at(p), bpp))
        ++length;
    } else {
      // A raw packet stops where three equal pixels begin and never takes
      // the last remaining pixel.
      length = 2;
      // Example: A B C C C gives a raw packet of A B, because three equal pixels begin at q = 2,
      // followed by a run of three C.
      while (length < r - 1 && length < 128) {
        const size_t q = p + length;
        if (q + 2 < count && SamePixel(at(q), at(q + 1), bpp) && SamePixel(at(q), at(q + 2), bpp)) {
          break;
        }
        ++length;
      }
    }
    if (run) {
      // The header byte is length − 1, with bit 7 set for a run; length is at most 128, so it
      // fits.
      out.push_back(static_cast<uint8_t>((length - 1) | 0x80));
      out.insert(out.end(), at(p), at(p) + bpp);
    } else {
      out.push_back(static_cast<uint8_t>(length - 1));
      out.insert(out.end(), at(p), at(p) + length * bpp);
    }
    p += length;
  }
}

bool WriteTGA(const TDIB& bitmap, std::vector<uint8_t>& out) {
  if (bitmap.BitCount() != 24 && bitmap.BitCount() != 32)
    return false;
  if (bitmap.Empty())
    return false;
  const int depth = bitmap.BitCount();
  const int bpp = depth / 8;
  const int width = bitmap.Width();
  const int height = bitmap.Height();
  const size_t rowBytes = static_cast<size_t>(width) * static_cast<size_t>(bpp);

  std::vector<uint8_t> buffer(rowBytes * static_cast<size_t>(height));
  for (int y = 0; y < height; ++y) {
    std::memcpy(buffer.data() + static_cast<size_t>(y) * rowBytes, bitmap.ScanLine(y), rowBytes);
  }

  // Resets out to 18 zero bytes, meaning no ID field and no colour map, before type, size, depth
  // and descriptor are filled in.
  out.assign(kHeaderSize, 0);
  out[2] = kTypeTrueColourRle;
  PutU16(out.data() + 12, static_cast<uint16_t>(width));
  PutU16(out.data() + 14, static_cast<uint16_t>(height));
  out[16] = static_cast<uint8_t>(depth);
  // Rows are written in bitmap order, ScanLine(0) first, matching how ReadTGA leaves a top-first
  // file unflipped.
  out[17] = kTopFirst;
  // The copy above strips row padding, so packets can run across row ends.
  EncodeTGARLE(buffer.data(), static_cast<size_t>(width) * static_cast<size_t>(height), bpp, out);
  return true;
}

bool SaveTGA(const std::string& fileName, const TDIB& bitmap, std::string* error) {
  std::vector<uint8_t> bytes;
  if (!WriteTGA(bitmap, bytes)) {
    return FailWith(error, "Cannot encode \"" + fileName + "\" as TGA: a TGA holds 24 or 32 bits");
  }
  return WriteImageFile(fileName, bytes, error);
}

void FlipBitmapHorizontal(TDIB& bitmap) {
  To32(bitmap);
  for (int y = 0; y < bitmap.Height(); ++y) {
    uint8_t* row = bitmap.ScanLine(y);
    // Swaps 4-byte pixels from both ends toward the middle; the middle pixel of an odd width stays
    // put.
    for (int l = 0, r = bitmap.Width() - 1; l < r; ++l, --r) {
      uint8_t tmp[4];
      std::memcpy(tmp, row + 4 * l, 4);
      std::memcpy(row + 4 * l, row + 4 * r, 4);
      std::memcpy(row + 4 * r, tmp, 4);
    }
  }
}

void FlipBitmapVertical(TDIB& bitmap) {
  To32(bitmap);
  const auto rowBytes = static_cast<size_t>(bitmap.WidthBytes());
  // Swaps whole rows, padding included; the middle row of an odd height stays put.
  for (int i = 0; i < bitmap.Height() / 2; ++i) {
    std::swap_ranges(bitmap.ScanLine(i), bitmap.ScanLine(i) + rowBytes,
                     bitmap.ScanLine(bitmap.Height() - 1 - i));
  }
}

}  // namespace qv
