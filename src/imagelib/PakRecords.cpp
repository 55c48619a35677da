/*
 * Reads and writes the fixed records of a Pak container: the signature that tells three flavours
 * apart, where each flavour keeps its header and data, the per-flavour header key, and the byte
 * layouts of the 256-byte header and the two entry heads. Each FromBytes has a ToBytes that puts
 * the same fields at the same offsets, so a record read and written back keeps its reserved bytes.
 * NowAsDayCount supplies the day count the header stores as its creation date.
 */
#include "imagelib/PakRecords.h"

#include "imagelib/SpriteHead.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <string>

#include "util/ByteIO.h"
#include "util/Platform.h"
#include "util/TextUtils.h"

namespace qv {

int PakHeaderPosition(int flavour) {
  switch (flavour) {
    case 0:
      return 5;
    case 1:
      return 10;
    // Every value other than 0 and 1 lands here, so -1 or 7 get flavour 2's position 13 and,
    // through PakDataStart, 269.
    default:
      return 13;
  }
}

int PakDataStart(int flavour) {
  // The header position plus 256 header bytes; flavour 0 has one more byte.
  return flavour == 0 ? 262 : PakHeaderPosition(flavour) + kPakHeaderBytes;
}

std::string PakHeaderKeyText(int flavour) {
  // An out-of-range flavour gets flavour 2's key text, matching the clamp in PakHeaderKey.
  const int f = flavour < 0 || flavour > 2 ? 2 : flavour;
  return std::to_string(kPakHeaderKeys[f]);
}

const TKeyMaterial& PakHeaderKey(int flavour) {
  // A function-local static, so the three keys are derived once on the first call; every call
  // returns a reference into the same array.
  static const std::array<TKeyMaterial, 3> keys = {PrepareKey(PakHeaderKeyText(0)),
                                                   PrepareKey(PakHeaderKeyText(1)),
                                                   PrepareKey(PakHeaderKeyText(2))};
  return keys[static_cast<size_t>(flavour < 0 || flavour > 2 ? 2 : flavour)];
}

int PakFlavourOf(std::span<const uint8_t, kPakSignatureBytes> first) {
  const std::string bytes(first.begin(), first.end());
  // Flavour 0 is recognised from the raw first bytes, with no length byte before the text.
  if (SameTextPrefix(bytes, kPakCheckText0, 5) || SameTextPrefix(bytes, "Kestrovel", 9)) {
    return 0;
  }
  // Byte 0 is a length, and at most the 12 bytes after it are taken; for example, a length byte of
  // 10 takes bytes 1 to 10.
  const std::string fileType = bytes.substr(1, std::min<size_t>(first[0], 12));
  // The 10-character text is tried before the 9-character one because the shorter is a prefix of
  // the longer; in the other order, a flavour 2 file would be reported as flavour 1.
  if (SameTextPrefix(fileType, kPakCheckText2, 10))
    return 2;
  if (SameTextPrefix(fileType, kPakCheckText1, 9))
    return 1;
  return -1;
}

TPakFileHeader TPakFileHeader::FromBytes(std::span<const uint8_t, kPakHeaderBytes> bytes) {
  const uint8_t* p = bytes.data();
  TPakFileHeader h;
  h.bt1 = p[0];
  // Offsets: title 1-41, Size 42, ImageCount 46, type and reserved bytes 50-53, IndexOffset 54,
  // BitCount 58, date 60, check code 68, reserved 81 and 84, key data 108, chain 236-255; ToBytes
  // must use the same offsets.
  std::copy(p + 1, p + 42, h.Title.begin());
  h.Size = GetU32(p + 42);
  h.ImageCount = GetU32(p + 46);
  h.bfType = p[50];
  h.bfReserved1 = p[51];
  h.bfReserved2 = p[52];
  h.bfReserved3 = p[53];
  h.IndexOffset = GetU32(p + 54);
  h.BitCount = GetU16(p + 58);
  std::copy(p + 60, p + 68, h.CreateDate.begin());
  std::copy(p + 68, p + 81, h.CheckCode.begin());
  std::copy(p + 81, p + 84, h.bfReserveds.begin());
  std::copy(p + 84, p + 108, h.Reserve.begin());
  std::copy(p + 108, p + 236, h.KeyData.begin());
  std::copy(p + 236, p + 256, h.Chain.begin());
  return h;
}

std::array<uint8_t, kPakHeaderBytes> TPakFileHeader::ToBytes() const {
  std::array<uint8_t, kPakHeaderBytes> out{};
  uint8_t* p = out.data();
  p[0] = bt1;
  std::copy(Title.begin(), Title.end(), p + 1);
  PutU32(p + 42, Size);
  PutU32(p + 46, ImageCount);
  p[50] = bfType;
  p[51] = bfReserved1;
  p[52] = bfReserved2;
  p[53] = bfReserved3;
  PutU32(p + 54, IndexOffset);
  PutU16(p + 58, BitCount);
  std::copy(CreateDate.begin(), CreateDate.end(), p + 60);
  std::copy(CheckCode.begin(), CheckCode.end(), p + 68);
  std::copy(bfReserveds.begin(), bfReserveds.end(), p + 81);
  std::copy(Reserve.begin(), Reserve.end(), p + 84);
  std::copy(KeyData.begin(), KeyData.end(), p + 108);
  std::copy(Chain.begin(), Chain.end(), p + 236);
  return out;
}

void TPakFileHeader::SetTitle(const std::string& text) {
  Title.fill(0);
  // Longer text is cut to 40 characters: a 50-character title stores length byte 40 and its first
  // 40 characters.
  const size_t n = std::min<size_t>(text.size(), 40);
  Title[0] = static_cast<uint8_t>(n);
  std::copy(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(n), Title.begin() + 1);
}

std::string TPakFileHeader::TitleText() const {
  // The length byte is clamped, so a damaged value such as 200 reads only the 40 stored
  // characters.
  const size_t n = std::min<size_t>(Title[0], 40);
  return std::string(reinterpret_cast<const char*>(Title.data() + 1), n);
}

void TPakFileHeader::SetCreateDate(double days) {
  uint64_t bits = 0;
  static_assert(sizeof(bits) == sizeof(days));
  std::memcpy(&bits, &days, sizeof(bits));
  // Byte 0 gets the least significant byte of the double's bit pattern, so the stored order does
  // not depend on the host's byte order.
  for (int i = 0; i < 8; ++i)
    CreateDate[static_cast<size_t>(i)] = static_cast<uint8_t>(bits >> (8 * i));
}

double TPakFileHeader::CreateDateValue() const {
  uint64_t bits = 0;
  for (int i = 7; i >= 0; --i)
    bits = (bits << 8) | CreateDate[static_cast<size_t>(i)];
  double days = 0;
  std::memcpy(&days, &bits, sizeof(days));
  return days;
}

std::string TPakFileHeader::CheckCodeBytes() const {
  // A length above 12 would read past the 13-byte field, so it yields an empty string instead.
  if (CheckCode[0] > 12)
    return std::string();
  return std::string(reinterpret_cast<const char*>(CheckCode.data() + 1), CheckCode[0]);
}

void TPakFileHeader::SetCheckCode(const std::string& enciphered) {
  CheckCode.fill(0);
  // Enciphered text longer than 12 bytes is cut, and the length byte records how much was kept.
  const size_t n = std::min<size_t>(enciphered.size(), 12);
  CheckCode[0] = static_cast<uint8_t>(n);
  std::copy(enciphered.begin(), enciphered.begin() + static_cast<std::ptrdiff_t>(n),
            CheckCode.begin() + 1);
}

TPakImageHead TPakImageHead::FromBytes(std::span<const uint8_t, kPakImageHeadBytes> bytes) {
  const TSpriteHead head = TSpriteHead::Parse(bytes);
  TPakImageHead h;
  h.PixelFormat = head.Code;
  h.Reserved1 = head.Extra[0];
  h.Reserved2 = head.Extra[1];
  h.HasAlpha = head.Extra[2];
  h.Width = head.Width;
  h.Height = head.Height;
  h.X = head.X;
  h.Y = head.Y;
  h.DataLength = head.DataLength;
  return h;
}

std::array<uint8_t, kPakImageHeadBytes> TPakImageHead::ToBytes() const {
  std::array<uint8_t, kPakImageHeadBytes> out{};
  // Byte 0 is the format, bytes 1-3 the two reserved bytes and the alpha flag, then Width, Height,
  // X and Y as 16-bit values at 4, 6, 8 and 10, and DataLength as 32 bits at 12.
  uint8_t* p = out.data();
  p[0] = PixelFormat;
  p[1] = Reserved1;
  p[2] = Reserved2;
  p[3] = HasAlpha;
  PutI16(p + 4, Width);
  PutI16(p + 6, Height);
  PutI16(p + 8, X);
  PutI16(p + 10, Y);
  PutI32(p + 12, DataLength);
  return out;
}

TPakLegacyImageHead TPakLegacyImageHead::FromBytes(
    std::span<const uint8_t, kPakLegacyHeadBytes> bytes) {
  const TSpriteHead head = TSpriteHead::ParseShort(bytes);
  TPakLegacyImageHead h;
  h.Compression = head.Code;
  h.Reserved = head.Extra;
  h.Width = head.Width;
  h.Height = head.Height;
  h.X = head.X;
  h.Y = head.Y;
  return h;
}

std::array<uint8_t, kPakLegacyHeadBytes> TPakLegacyImageHead::ToBytes() const {
  std::array<uint8_t, kPakLegacyHeadBytes> out{};
  // Same as the current head without DataLength: three reserved bytes follow the compression byte,
  // and the four 16-bit fields end at byte 11.
  uint8_t* p = out.data();
  p[0] = Compression;
  std::copy(Reserved.begin(), Reserved.end(), p + 1);
  PutI16(p + 4, Width);
  PutI16(p + 6, Height);
  PutI16(p + 8, X);
  PutI16(p + 10, Y);
  return out;
}

namespace {

// Days from 1970-01-01 to a date of the proleptic Gregorian calendar.
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const auto yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

}  // namespace

double NowAsDayCount() {
  // SOURCE_DATE_EPOCH (seconds since 1970, as reproducible builds set it)
  // stands for the clock, in UTC, so that the same run makes the same bytes
  // on any machine and system.
  const std::string fixed = platform::Environment("SOURCE_DATE_EPOCH");
  // Only a value that TextToInt reads as a non-negative integer stands in for the clock; an empty
  // or unreadable one falls back to the real time.
  const bool reproducible = !fixed.empty() && TextToInt(fixed, -1) >= 0;
  const std::time_t now =
      reproducible ? static_cast<std::time_t>(TextToInt(fixed, 0)) : std::time(nullptr);
  const std::tm local = reproducible ? platform::UtcTime(now) : platform::LocalTime(now);
  // Subtracting the count for 1899-12-30 (-25569) makes that date day 0, so 1970-01-01 becomes
  // 25569.
  const int64_t days = DaysFromCivil(local.tm_year + 1900, static_cast<unsigned>(local.tm_mon + 1),
                                     static_cast<unsigned>(local.tm_mday)) -
                       DaysFromCivil(1899, 12, 30);
  const double seconds = local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec;
  // The time of day becomes a fraction: 18:00:00 adds 64800 / 86400 = 0.75, so 1970-01-01 18:00
  // gives 25569.75.
  return static_cast<double>(days) + seconds / 86400.0;
}

}  // namespace qv
