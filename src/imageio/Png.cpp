/*
 * Decodes PNG bytes into an indexed or 24-bit bitmap with optional alpha and transparent-key
 * planes, and encodes bitmaps back to PNG in memory, using libpng with custom I/O callbacks.
 * Decoding runs in stages: GuardedReadHeader reads the header and registers transformations,
 * DecodePNG checks size limits and pixel layout, GuardedReadImage fills a buffer the C++ side
 * allocated, and FillImage spreads that buffer into a TPngImage. Each libpng call sits inside a
 * small setjmp function, and TPngError carries the message that ErrorCallback copies before it
 * jumps. Encoding builds row pointers, passes them to GuardedWrite in a TPngWriteJob, and
 * WriteCallback appends the output to a vector.
 */
#include "imageio/Png.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <new>

#include "imageio/ImageFileBytes.h"
#include "util/FileUtils.h"

namespace qv {

namespace {

// libpng reports errors by longjmp. Every function below that calls into
// libpng under a setjmp owns nothing with a destructor, so a jump never
// skips one; buffers are made by the C++ code around them.

struct TPngError {
  // Filled by ErrorCallback and truncated by snprintf to fit; DecodePNG appends it to its failure
  // reason.
  char Message[256];
};

// Read cursor over the in-memory file: ReadCallback serves bytes from Data at Position and
// advances Position, never past Size.
struct TPngSource {
  const uint8_t* Data;
  size_t Size;
  size_t Position;
};

// Stores libpng's message in the TPngError the reader or writer was created with, then jumps back
// to the setjmp of the running Guarded function, which then returns 0.
void ErrorCallback(png_structp png, png_const_charp message) {
  auto* state = static_cast<TPngError*>(png_get_error_ptr(png));
  if (state != nullptr)
    std::snprintf(state->Message, sizeof state->Message, "%s", message);
  png_longjmp(png, 1);
}

void WarningCallback(png_structp, png_const_charp) {
  // Warnings (unknown chunks, bad ancillary CRCs) do not stop a decode.
}

void ReadCallback(png_structp png, png_bytep out, size_t count) {
  auto* source = static_cast<TPngSource*>(png_get_io_ptr(png));
  // Comparing count with the bytes left, rather than adding Position and count, cannot overflow
  // because Position never exceeds Size; a short file becomes a libpng error and therefore a
  // longjmp.
  if (count > source->Size - source->Position)
    png_error(png, "the file ends early");
  std::memcpy(out, source->Data + source->Position, count);
  source->Position += count;
}

// Kept noexcept so that no C++ exception unwinds through libpng's C frames during encoding;
// failure is reported by the return value instead.
bool AppendBytes(std::vector<uint8_t>& out, const uint8_t* data, size_t count) noexcept {
  try {
    out.insert(out.end(), data, data + count);
    return true;
  } catch (const std::bad_alloc&) {
    return false;  // turned into a libpng error by the caller
  }
}

// Appends each block libpng produces to the vector EncodeRows registered, so the whole PNG builds
// up in memory.
void WriteCallback(png_structp png, png_bytep data, size_t count) {
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  if (!AppendBytes(*out, data, count))
    png_error(png, "out of memory");
}

// Flushing an in-memory vector has nothing to do.
void FlushCallback(png_structp) {}

// What the header stage learns: plain data only.
struct TPngHeader {
  png_uint_32 Width;
  png_uint_32 Height;
  int BitDepth;
  int ColorType;
  int Channels;  // after the transformations
  // Bytes per decoded row after the transformations; DecodePNG requires this to equal Width times
  // Channels.
  size_t RowBytes;
  // Number of palette entries copied from PLTE, clamped to 256, or 0 when there is no palette.
  int PaletteCount;
  png_color Palette[256];
  // Alpha values from tRNS, kept only for palette pictures and clamped to 256.
  int TransCount;
  png_byte TransAlpha[256];
  // Whether a tRNS chunk exists at all, for any colour type.
  bool HasTrns;
};

// Reads the header, copies the palette and tRNS into plain arrays, and registers the
// transformations. Returns 0 after a libpng error, which may leave header only partly filled.
int GuardedReadHeader(png_structp png, png_infop info, TPngHeader* header) {
  if (setjmp(png_jmpbuf(png)))
    return 0;
  png_read_info(png, info);
  int interlace = 0;
  png_get_IHDR(png, info, &header->Width, &header->Height, &header->BitDepth, &header->ColorType,
               &interlace, nullptr, nullptr);
  header->HasTrns = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
  png_colorp palette = nullptr;
  header->PaletteCount = 0;
  // A zero result means there is no PLTE chunk; the count is forced to 0 so the copy below is
  // skipped.
  if (png_get_PLTE(png, info, &palette, &header->PaletteCount) == 0)
    header->PaletteCount = 0;
  // The clamp keeps the memcpy inside the 256-entry array whatever count libpng reports.
  if (header->PaletteCount > 256)
    header->PaletteCount = 256;
  if (header->PaletteCount > 0) {
    std::memcpy(header->Palette, palette, sizeof(png_color) * header->PaletteCount);
  }
  header->TransCount = 0;
  png_bytep transAlpha = nullptr;
  // Transparency values are taken only for palette pictures; for grey and RGB pictures the tRNS
  // key becomes an alpha channel below instead.
  if (header->HasTrns && header->ColorType == PNG_COLOR_TYPE_PALETTE &&
      png_get_tRNS(png, info, &transAlpha, &header->TransCount, nullptr) != 0 &&
      transAlpha != nullptr) {
    if (header->TransCount > 256)
      header->TransCount = 256;
    std::memcpy(header->TransAlpha, transAlpha, header->TransCount);
  } else {
    header->TransCount = 0;
  }

  // Every picture arrives at 8 bits a channel: palette indices one a byte,
  // grey expanded, a colour key turned into an alpha channel so its pixels
  // can be found (the key is compared before 16-bit samples are scaled).
  if (header->BitDepth == 16)
    png_set_scale_16(png);
  switch (header->ColorType) {
    case PNG_COLOR_TYPE_PALETTE:
      // Indices of 1, 2 and 4 bits are unpacked to one per byte, so FillImage can read p[0] as the
      // index.
      if (header->BitDepth < 8)
        png_set_packing(png);
      break;
    case PNG_COLOR_TYPE_GRAY:
      if (header->BitDepth < 8)
        png_set_expand_gray_1_2_4_to_8(png);
      // The grey key becomes a second channel that is 0 at key pixels, and FillImage turns that
      // into the Transparent map.
      if (header->HasTrns)
        png_set_tRNS_to_alpha(png);
      break;
    case PNG_COLOR_TYPE_RGB:
      if (header->HasTrns)
        png_set_tRNS_to_alpha(png);
      break;
    default:
      break;
  }
  // Lets png_read_image deinterlace interlaced pictures in one call and produce full rows.
  png_set_interlace_handling(png);
  // Must come after every set_ call, so that the channel count and row size read next reflect the
  // transformations.
  png_read_update_info(png, info);
  header->Channels = png_get_channels(png, info);
  header->RowBytes = png_get_rowbytes(png, info);
  return 1;
}

// Decodes every row into the caller's buffer; returns 0 if libpng reports an error partway through
// the picture.
int GuardedReadImage(png_structp png, png_bytepp rows) {
  if (setjmp(png_jmpbuf(png)))
    return 0;
  png_read_image(png, rows);
  return 1;
}

int GuardedReadEnd(png_structp png) {
  if (setjmp(png_jmpbuf(png)))
    return 0;
  png_read_end(png, nullptr);
  return 1;
}

// A plain bundle of everything GuardedWrite needs, so the setjmp function takes one pointer and
// owns no C++ objects.
struct TPngWriteJob {
  png_uint_32 Width;
  png_uint_32 Height;
  int ColorType;
  int Level;
  bool Bgr;
  const png_color* Palette;
  int PaletteCount;
  png_bytepp Rows;
};

// Writes the header, the optional palette, the rows and the end chunk in that order, with bit
// depth 8 in every case; returns 0 after any libpng error.
int GuardedWrite(png_structp png, png_infop info, const TPngWriteJob* job) {
  if (setjmp(png_jmpbuf(png)))
    return 0;
  png_set_IHDR(png, info, job->Width, job->Height, 8, job->ColorType, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (job->PaletteCount > 0)
    png_set_PLTE(png, info, job->Palette, job->PaletteCount);
  png_set_compression_level(png, job->Level);
  png_write_info(png, info);
  // Swaps the first and third byte of each pixel as rows are written, so bitmap rows stored blue
  // first come out red first.
  if (job->Bgr)
    png_set_bgr(png);
  png_write_image(png, job->Rows);
  png_write_end(png, nullptr);
  return 1;
}

// Owns a libpng read struct and its info struct and destroys both together; Ok is false when
// either allocation failed, and callers check it before use.
class TPngReader {
 public:
  explicit TPngReader(TPngError* error) {
    m_png = png_create_read_struct(PNG_LIBPNG_VER_STRING, error, ErrorCallback, WarningCallback);
    if (m_png != nullptr)
      m_info = png_create_info_struct(m_png);
  }
  ~TPngReader() {
    if (m_png != nullptr)
      png_destroy_read_struct(&m_png, m_info != nullptr ? &m_info : nullptr, nullptr);
  }
  TPngReader(const TPngReader&) = delete;
  TPngReader& operator=(const TPngReader&) = delete;
  bool Ok() const { return m_png != nullptr && m_info != nullptr; }
  png_structp Png() const { return m_png; }
  png_infop Info() const { return m_info; }

 private:
  png_structp m_png = nullptr;
  png_infop m_info = nullptr;
};

// Write-side counterpart of TPngReader, with the same ownership and the same Ok check.
class TPngWriter {
 public:
  explicit TPngWriter(TPngError* error) {
    m_png = png_create_write_struct(PNG_LIBPNG_VER_STRING, error, ErrorCallback, WarningCallback);
    if (m_png != nullptr)
      m_info = png_create_info_struct(m_png);
  }
  ~TPngWriter() {
    if (m_png != nullptr)
      png_destroy_write_struct(&m_png, m_info != nullptr ? &m_info : nullptr);
  }
  TPngWriter(const TPngWriter&) = delete;
  TPngWriter& operator=(const TPngWriter&) = delete;
  bool Ok() const { return m_png != nullptr && m_info != nullptr; }
  png_structp Png() const { return m_png; }
  png_infop Info() const { return m_info; }

 private:
  png_structp m_png = nullptr;
  png_infop m_info = nullptr;
};

// Deflate cannot pack more than about 1032 bytes into one; a picture whose
// filtered rows need more than that many times the file's size cannot be
// in the file, whatever its header claims.
constexpr uint64_t kMaxDeflateRatio = 1032;

// Rejects headers whose rows could not come from this many compressed bytes; each row counts one
// filter byte and one byte of rounding. Example: an 8-bit RGB picture of 1000 × 1000 gives (24000
// / 8 + 2) × 1000 = 3,002,000 raw bytes, so after the 65536 allowance the file needs at least
// about 2,846 bytes.
bool FileCanHold(const TPngHeader& header, size_t fileSize) {
  int samples = 1;
  switch (header.ColorType) {
    case PNG_COLOR_TYPE_RGB:
      samples = 3;
      break;
    case PNG_COLOR_TYPE_GRAY_ALPHA:
      samples = 2;
      break;
    case PNG_COLOR_TYPE_RGB_ALPHA:
      samples = 4;
      break;
    default:
      break;
  }
  const uint64_t rowBits = static_cast<uint64_t>(header.Width) * samples * header.BitDepth;
  const uint64_t raw = (rowBits / 8 + 2) * header.Height;
  return raw <= static_cast<uint64_t>(fileSize) * kMaxDeflateRatio + 65536;
}

// The channel count expected after GuardedReadHeader's transformations: a tRNS key adds an alpha
// channel to grey and RGB, and a palette stays at one index byte; unknown types give 0.
int ExpectedChannels(const TPngHeader& header) {
  switch (header.ColorType) {
    case PNG_COLOR_TYPE_GRAY:
      return header.HasTrns ? 2 : 1;
    case PNG_COLOR_TYPE_RGB:
      return header.HasTrns ? 4 : 3;
    case PNG_COLOR_TYPE_PALETTE:
      return 1;
    case PNG_COLOR_TYPE_GRAY_ALPHA:
      return 2;
    case PNG_COLOR_TYPE_RGB_ALPHA:
      return 4;
    default:
      return 0;
  }
}

// Index of the single fully transparent palette entry, or -1.
int SingleTransparentEntry(const TPngHeader& header) {
  // Every entry must be 0 or 255, with exactly one 0. For example, alphas {255, 0, 255} give 1,
  // while {0, 0} or {0, 128} give -1; entries past TransCount are not examined.
  int found = -1;
  for (int i = 0; i < header.TransCount; ++i) {
    if (header.TransAlpha[i] == 0) {
      if (found >= 0)
        return -1;
      found = i;
    } else if (header.TransAlpha[i] != 255) {
      return -1;
    }
  }
  return found;
}

// Moves decoded rows (top row first, header.Channels bytes a pixel) into
// the picture, its alpha plane and its transparent-colour map.
void FillImage(const TPngHeader& header, const std::vector<uint8_t>& pixels, TPngImage& image) {
  // DecodePNG has already limited both sides to kMaxImageSide, so the casts to int keep their
  // values.
  const int width = static_cast<int>(header.Width);
  const int height = static_cast<int>(header.Height);
  const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
  const int type = header.ColorType;
  const bool trueColour = type == PNG_COLOR_TYPE_RGB || type == PNG_COLOR_TYPE_RGB_ALPHA;
  // Only RGB and RGBA become 24-bit; palette, grey and grey-alpha pictures all become 8-bit with a
  // colour table.
  image.Colour.SetSize(width, height, trueColour ? 24 : 8);
  // Zero-initialised, so palette entries past PaletteCount stay black.
  TRGBQuads table{};
  if (type == PNG_COLOR_TYPE_PALETTE) {
    for (int i = 0; i < header.PaletteCount; ++i) {
      table[i].Red = header.Palette[i].red;
      table[i].Green = header.Palette[i].green;
      table[i].Blue = header.Palette[i].blue;
    }
  } else {
    // Grey pictures get an identity ramp, so index i shows grey level i.
    for (int i = 0; i < 256; ++i) {
      table[i].Red = table[i].Green = table[i].Blue = static_cast<uint8_t>(i);
    }
  }
  if (!trueColour)
    image.Colour.SetColorTable(table);

  const bool alphaChannel = type == PNG_COLOR_TYPE_GRAY_ALPHA || type == PNG_COLOR_TYPE_RGB_ALPHA;
  const bool keyChannel =
      (type == PNG_COLOR_TYPE_GRAY || type == PNG_COLOR_TYPE_RGB) && header.HasTrns;
  // A palette picture gets a Transparent map only when exactly one entry is fully transparent and
  // all others are fully opaque; any other tRNS table leaves no transparency.
  const int keyEntry = type == PNG_COLOR_TYPE_PALETTE ? SingleTransparentEntry(header) : -1;
  if (alphaChannel)
    image.Alpha.assign(count, 0);
  if (keyChannel || keyEntry >= 0)
    image.Transparent.assign(count, 0);

  const int channels = header.Channels;
  for (int y = 0; y < height; ++y) {
    // DecodePNG checked that RowBytes equals Width times Channels, so each row's pixels are packed
    // with no gaps.
    const uint8_t* src = pixels.data() + static_cast<size_t>(y) * header.RowBytes;
    uint8_t* dst = image.Colour.ScanLine(y);
    const size_t planeRow = static_cast<size_t>(y) * static_cast<size_t>(width);
    for (int x = 0; x < width; ++x) {
      const uint8_t* p = src + static_cast<size_t>(x) * channels;
      if (trueColour) {
        // Samples arrive red first, but the bitmap stores blue first.
        dst[3 * x] = p[2];
        dst[3 * x + 1] = p[1];
        dst[3 * x + 2] = p[0];
      } else {
        dst[x] = p[0];
      }
      // In 2- and 4-channel layouts the last byte is alpha, whether it came from the file or from
      // a tRNS key; other layouts count as opaque.
      const uint8_t alpha = channels == 2 || channels == 4 ? p[channels - 1] : 255;
      if (alphaChannel)
        image.Alpha[planeRow + x] = alpha;
      if (keyChannel)
        image.Transparent[planeRow + x] = alpha == 0 ? 1 : 0;
      if (keyEntry >= 0)
        image.Transparent[planeRow + x] = p[0] == keyEntry ? 1 : 0;
    }
  }
}

// Creates a writer over out, clears out only once the writer exists, and clamps level to 0-9 for
// zlib. Returns false if the structs cannot be created or libpng fails.
bool EncodeRows(png_uint_32 width, png_uint_32 height, int colorType, int level, bool bgr,
                const png_color* palette, int paletteCount, std::vector<png_bytep>& rows,
                std::vector<uint8_t>& out) {
  TPngError error{};
  TPngWriter writer(&error);
  if (!writer.Ok())
    return false;
  out.clear();
  png_set_write_fn(writer.Png(), &out, WriteCallback, FlushCallback);
  const TPngWriteJob job{width, height,  colorType,    std::clamp(level, 0, 9),
                         bgr,   palette, paletteCount, rows.data()};
  return GuardedWrite(writer.Png(), writer.Info(), &job) != 0;
}

}  // namespace

// Checks the signature, then the header, the size limits and the layout, and allocates the pixel
// buffer only after all of them pass; image is replaced only on success.
bool DecodePNG(const uint8_t* data, size_t size, TPngImage& image, std::string* error) {
  if (size < 8 || png_sig_cmp(data, 0, 8) != 0)
    return FailWith(error, "Not a PNG file");
  TPngError state{};
  TPngReader reader(&state);
  if (!reader.Ok())
    return FailWith(error, "Not enough memory to decode the PNG file");
  TPngSource source{data, size, 0};
  png_set_read_fn(reader.Png(), &source, ReadCallback);
  // libpng itself rejects sides above kMaxImageSide while it reads the header.
  png_set_user_limits(reader.Png(), kMaxImageSide, kMaxImageSide);
  // Caps the allocation for any single chunk at 16 MiB.
  png_set_chunk_malloc_max(reader.Png(), 16u << 20);

  TPngHeader header{};
  if (!GuardedReadHeader(reader.Png(), reader.Info(), &header)) {
    return FailWith(error, std::string("The PNG file cannot be decoded: ") + state.Message);
  }
  // A zero side, or one above kMaxImageSide, is refused here even if libpng's limits let it
  // through.
  if (header.Width == 0 || header.Height == 0 || header.Width > kMaxImageSide ||
      header.Height > kMaxImageSide) {
    return FailWith(error, "The PNG picture is larger than 32767 × 32767");
  }
  // Both the pixel count, checked by FitsDecodeLimit, and the total decoded bytes are bounded
  // before the buffer is allocated.
  if (!FitsDecodeLimit(header.Width, header.Height) ||
      static_cast<uint64_t>(header.RowBytes) * header.Height >
          static_cast<uint64_t>(kMaxDecodedBytes)) {
    return FailWith(error, std::string("The PNG picture ") + kPictureTooLarge);
  }
  if (!FileCanHold(header, size)) {
    return FailWith(error, "The PNG file is too short for the picture its header describes");
  }
  // FillImage assumes tightly packed rows with the expected channel count; any other result of the
  // transformations is refused.
  if (header.Channels != ExpectedChannels(header) ||
      header.RowBytes != static_cast<size_t>(header.Width) * header.Channels) {
    return FailWith(error, "The PNG file has an unsupported pixel layout");
  }

  std::vector<uint8_t> pixels(header.RowBytes * header.Height);
  std::vector<png_bytep> rows(header.Height);
  for (png_uint_32 y = 0; y < header.Height; ++y)
    rows[y] = pixels.data() + y * header.RowBytes;
  // An error partway through decoding discards the partly filled buffer and leaves image
  // untouched.
  if (!GuardedReadImage(reader.Png(), rows.data())) {
    return FailWith(error, std::string("The PNG file cannot be decoded: ") + state.Message);
  }
  // Every pixel is in; a damaged chunk after the picture costs nothing.
  GuardedReadEnd(reader.Png());

  // Decoded into a local and moved in at the end, so image changes only on success.
  TPngImage decoded;
  decoded.ColorType = static_cast<uint8_t>(header.ColorType);
  decoded.BitDepth = static_cast<uint8_t>(header.BitDepth);
  decoded.HasTransparencyChunk = header.HasTrns;
  FillImage(header, pixels, decoded);
  image = std::move(decoded);
  return true;
}

bool LoadPngImage(const std::string& fileName, TPngImage& image, std::string* error) {
  std::vector<uint8_t> bytes;
  if (!ReadImageFile(fileName, bytes, error))
    return false;
  return DecodePNG(bytes.data(), bytes.size(), image, error);
}

// A picture whose HasAlphaChannel is false is returned as decoded, at 8 or 24 bits. Any other
// picture is rebuilt at 32 bits, with the colour taken from ColorAt and the fourth byte from the
// Alpha plane.
bool ReadPNG(const uint8_t* data, size_t size, TDIB& bitmap, std::string* error) {
  TPngImage image;
  if (!DecodePNG(data, size, image, error))
    return false;
  if (!image.HasAlphaChannel()) {
    bitmap = std::move(image.Colour);
    return true;
  }
  const int width = image.Colour.Width();
  TDIB out(width, image.Colour.Height(), 32);
  for (int y = 0; y < out.Height(); ++y) {
    uint8_t* dst = out.ScanLine(y);
    const uint8_t* alpha = image.Alpha.data() + static_cast<size_t>(y) * static_cast<size_t>(width);
    for (int x = 0; x < width; ++x) {
      const uint32_t rgb = image.Colour.ColorAt(x, y);
      // The packed colour is split low byte first, which gives the blue, green, red, fourth-byte
      // order of 32-bit bitmaps.
      dst[4 * x] = static_cast<uint8_t>(rgb);
      dst[4 * x + 1] = static_cast<uint8_t>(rgb >> 8);
      dst[4 * x + 2] = static_cast<uint8_t>(rgb >> 16);
      dst[4 * x + 3] = alpha[x];
    }
  }
  bitmap = std::move(out);
  return true;
}

bool LoadPNG(const std::string& fileName, TDIB& bitmap, std::string* error) {
  std::vector<uint8_t> bytes;
  if (!ReadImageFile(fileName, bytes, error))
    return false;
  return ReadPNG(bytes.data(), bytes.size(), bitmap, error);
}

// Chooses the PNG type by depth. 24 and 32 bits go out directly as RGB or RGBA with the byte swap;
// 16 bits are expanded to RGB through ColorAt; 1, 4 and 8 bits become a palette with one index per
// byte. Empty bitmaps and other depths give false.
bool EncodePNG(const TDIB& bitmap, int level, std::vector<uint8_t>& out) {
  if (bitmap.Empty())
    return false;
  const auto width = static_cast<png_uint_32>(bitmap.Width());
  const auto height = static_cast<png_uint_32>(bitmap.Height());
  std::vector<png_bytep> rows(height);
  const int bits = bitmap.BitCount();
  if (bits == 24 || bits == 32) {
    // The rows are handed over as they are: libpng copies each row before
    // swapping blue and red, so the bitmap stays untouched.
    for (png_uint_32 y = 0; y < height; ++y) {
      rows[y] = const_cast<png_bytep>(bitmap.ScanLine(static_cast<int>(y)));
    }
    // A 32-bit bitmap's fourth byte is written as the PNG alpha.
    return EncodeRows(width, height, bits == 32 ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB,
                      level, true, nullptr, 0, rows, out);
  }
  std::vector<uint8_t> pixels;
  if (bits == 16) {
    pixels.resize(static_cast<size_t>(width) * 3 * height);
    for (png_uint_32 y = 0; y < height; ++y) {
      uint8_t* row = pixels.data() + static_cast<size_t>(y) * width * 3;
      rows[y] = row;
      for (png_uint_32 x = 0; x < width; ++x) {
        const uint32_t rgb = bitmap.ColorAt(static_cast<int>(x), static_cast<int>(y));
        // The packed colour is unpacked high byte first into red-first order, so no swap is
        // requested.
        row[3 * x] = static_cast<uint8_t>(rgb >> 16);
        row[3 * x + 1] = static_cast<uint8_t>(rgb >> 8);
        row[3 * x + 2] = static_cast<uint8_t>(rgb);
      }
    }
    return EncodeRows(width, height, PNG_COLOR_TYPE_RGB, level, false, nullptr, 0, rows, out);
  }
  if (bits != 1 && bits != 4 && bits != 8)
    return false;
  // 1 << bits gives 2, 16 or 256 palette entries, all copied from the colour table.
  const int entries = 1 << bits;
  png_color palette[256];
  for (int i = 0; i < entries; ++i) {
    palette[i].red = bitmap.ColorTable[i].Red;
    palette[i].green = bitmap.ColorTable[i].Green;
    palette[i].blue = bitmap.ColorTable[i].Blue;
  }
  pixels.resize(static_cast<size_t>(width) * height);
  for (png_uint_32 y = 0; y < height; ++y) {
    uint8_t* row = pixels.data() + static_cast<size_t>(y) * width;
    rows[y] = row;
    for (png_uint_32 x = 0; x < width; ++x) {
      // Indices are stored one per byte even for 1- and 4-bit bitmaps, because GuardedWrite always
      // writes at depth 8.
      row[x] = static_cast<uint8_t>(bitmap.RawAt(static_cast<int>(x), static_cast<int>(y)));
    }
  }
  return EncodeRows(width, height, PNG_COLOR_TYPE_PALETTE, level, false, palette, entries, rows,
                    out);
}

// Writes RGBA using the graphic's own alpha plane when it has exactly Width times Height values;
// otherwise the bitmap is encoded alone.
bool EncodePNG(const TGraphic& graphic, int level, std::vector<uint8_t>& out) {
  const TDIB& dib = graphic.Dib;
  const size_t count = static_cast<size_t>(dib.Width()) * static_cast<size_t>(dib.Height());
  if (!graphic.HasAlphaChannel() || graphic.Alpha.size() != count)
    return EncodePNG(dib, level, out);
  if (dib.Empty())
    return false;
  const auto width = static_cast<png_uint_32>(dib.Width());
  const auto height = static_cast<png_uint_32>(dib.Height());
  std::vector<uint8_t> pixels(count * 4);
  std::vector<png_bytep> rows(height);
  for (png_uint_32 y = 0; y < height; ++y) {
    uint8_t* row = pixels.data() + static_cast<size_t>(y) * width * 4;
    rows[y] = row;
    for (png_uint_32 x = 0; x < width; ++x) {
      const uint32_t rgb = dib.ColorAt(static_cast<int>(x), static_cast<int>(y));
      row[4 * x] = static_cast<uint8_t>(rgb >> 16);
      row[4 * x + 1] = static_cast<uint8_t>(rgb >> 8);
      row[4 * x + 2] = static_cast<uint8_t>(rgb);
      row[4 * x + 3] = graphic.AlphaAt(static_cast<int>(x), static_cast<int>(y));
    }
  }
  return EncodeRows(width, height, PNG_COLOR_TYPE_RGB_ALPHA, level, false, nullptr, 0, rows, out);
}

// The whole file is encoded in memory before the disk is touched; an encoding failure names the
// file, and write failures carry WriteImageFile's reason.
bool SavePNG(const std::string& fileName, const TDIB& bitmap, int level, std::string* error) {
  std::vector<uint8_t> bytes;
  if (!EncodePNG(bitmap, level, bytes))
    return FailWith(error, "Cannot encode \"" + fileName + "\" as PNG");
  return WriteImageFile(fileName, bytes, error);
}

bool SavePNG(const std::string& fileName, const TGraphic& graphic, int level, std::string* error) {
  std::vector<uint8_t> bytes;
  if (!EncodePNG(graphic, level, bytes))
    return FailWith(error, "Cannot encode \"" + fileName + "\" as PNG");
  return WriteImageFile(fileName, bytes, error);
}

}  // namespace qv
