#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "crypto/ChainCipher.h"
#include "imagelib/PixelFormat.h"

namespace qv {

// The records of a Pak container as they lie in the file (after deciphering),
// converted to and from bytes field by field.

// The header keys of the three signature flavours: each key text is the
// decimal text of one of these integers. Existing files open only with them.
inline constexpr int32_t kPakHeaderKeys[3] = {-1379472851, 605918273, 1847220596};
// The web address every new container carries in its title (17 characters).
inline constexpr char kPakTitle[] = "quorvane.dev/pack";
// The password every caller uses when the user gives none.
inline constexpr char kDefaultPakPassword[] = "kestrovel";
// The texts whose encipherment under a password is the header's check code.
inline constexpr char kPakCheckText0[] = "ZQ7XV";
inline constexpr char kPakCheckText1[] = "KESTROVEL";
inline constexpr char kPakCheckText2[] = "KESTROVEL2";

inline constexpr int kPakHeaderBytes = 256;
inline constexpr int kPakImageHeadBytes = 16;
inline constexpr int kPakLegacyHeadBytes = 12;
inline constexpr int kPakSignatureBytes = 13;

// Where a flavour keeps its header, and the first offset after it (the
// smallest offset at which an entry may begin).
int PakHeaderPosition(int flavour);  // 5, 10, 13
int PakDataStart(int flavour);       // 262, 266, 269
// The header key text of a flavour, e.g. "-1379472851".
std::string PakHeaderKeyText(int flavour);
// The key material of a flavour's header key (derived once).
const TKeyMaterial& PakHeaderKey(int flavour);

// The flavour told by the first 13 bytes of a file: 0 when they begin with
// "ZQ7XV" or "Kestrovel", 2 when the length-prefixed text starts with
// "KESTROVEL2", 1 when it starts with "KESTROVEL" (letter case ignored
// everywhere); -1 when the file is no Pak container.
int PakFlavourOf(std::span<const uint8_t, kPakSignatureBytes> first);

// The 256-byte container header.
struct TPakFileHeader {
  uint8_t bt1 = 0;
  std::array<uint8_t, 41> Title{};  // length byte and up to 40 characters
  uint32_t Size = 0;
  uint32_t ImageCount = 0;
  uint8_t bfType = 0;  // 0 legacy layout, anything else current layout
  uint8_t bfReserved1 = 0;
  uint8_t bfReserved2 = 0;
  uint8_t bfReserved3 = 0;
  uint32_t IndexOffset = 0;
  uint16_t BitCount = 0;
  std::array<uint8_t, 8> CreateDate{};  // a day count since 1899-12-30 as a double
  std::array<uint8_t, 13> CheckCode{};  // length byte and up to 12 enciphered bytes
  std::array<uint8_t, 3> bfReserveds{};
  std::array<uint8_t, 24> Reserve{};
  TKeyData KeyData{};
  TChain Chain{};

  static TPakFileHeader FromBytes(std::span<const uint8_t, kPakHeaderBytes> bytes);
  std::array<uint8_t, kPakHeaderBytes> ToBytes() const;

  void SetTitle(const std::string& text);
  std::string TitleText() const;
  void SetCreateDate(double days);
  double CreateDateValue() const;
  // The check code's enciphered bytes (as many as its length byte says, at
  // most 12; nothing when the length byte is larger).
  std::string CheckCodeBytes() const;
  void SetCheckCode(const std::string& enciphered);
};

// The 16-byte head of a current-layout entry.
struct TPakImageHead {
  uint8_t PixelFormat = 0;  // 3 = 8 bits, 4/5 = 16, 6 = 24, 7 = 32; 1, 2 unreadable
  uint8_t Reserved1 = 0;
  uint8_t Reserved2 = 0;
  uint8_t HasAlpha = 0;  // an 8-bit alpha plane follows the colour pixels
  int16_t Width = 0;
  int16_t Height = 0;
  int16_t X = 0;
  int16_t Y = 0;
  int32_t DataLength = 0;  // > 0: that many bytes of one zlib stream; else raw

  static TPakImageHead FromBytes(std::span<const uint8_t, kPakImageHeadBytes> bytes);
  std::array<uint8_t, kPakImageHeadBytes> ToBytes() const;
};

// The 12-byte head of a legacy-layout entry.
struct TPakLegacyImageHead {
  uint8_t Compression = 0;  // 0 raw, 1 run-length packets, 2 zlib
  std::array<uint8_t, 3> Reserved{};
  int16_t Width = 0;
  int16_t Height = 0;
  int16_t X = 0;
  int16_t Y = 0;

  static TPakLegacyImageHead FromBytes(std::span<const uint8_t, kPakLegacyHeadBytes> bytes);
  std::array<uint8_t, kPakLegacyHeadBytes> ToBytes() const;
};

// The current local time as a day count since 1899-12-30.
double NowAsDayCount();

}  // namespace qv
