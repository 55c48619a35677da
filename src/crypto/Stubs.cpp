// Placeholder bodies so the interfaces link while the implementations land.
#include <stdexcept>

#include "crypto/ChainCipher.h"
#include "crypto/Des.h"
#include "crypto/PixelPacking.h"
#include "crypto/Rle.h"
#include "crypto/Sha1.h"
#include "crypto/ZlibCodec.h"

namespace qv {
namespace {
// Marked [[noreturn]], so each value-returning body below that ends in this call needs no return
// statement; each such call leaves by throwing std::logic_error.
[[noreturn]] void NotReady() {
  throw std::logic_error("not implemented yet");
}
}  // namespace

// Reset and Compress have empty bodies, so a TSha1 can be built and destroyed without throwing;
// only Update and Final throw.
TSha1::TSha1() {
  Reset();
}
void TSha1::Reset() {}
void TSha1::Update(const void*, size_t) {
  NotReady();
}
TSha1Digest TSha1::Final() {
  NotReady();
}
void TSha1::Compress(const uint8_t*) {}
TSha1Digest SHA1Buffer(const void*, size_t) {
  NotReady();
}
TSha1Digest SHA1Text(const std::string&) {
  NotReady();
}
// The two DESKeySchedule overloads differ only in handing back the key data by value or filling a
// caller's TKeyData; PrepareKey has the same pairing. Both forms throw here.
TKeyData DESKeySchedule(const uint8_t[8]) {
  NotReady();
}
void DESKeySchedule(const uint8_t[8], TKeyData&) {
  NotReady();
}
void DESEncryptBlock(const uint8_t[8], uint8_t[8], const TKeyData&) {
  NotReady();
}
void DESDecryptBlock(const uint8_t[8], uint8_t[8], const TKeyData&) {
  NotReady();
}
TKeyMaterial PrepareKey(const std::string&) {
  NotReady();
}
void PrepareKey(const std::string&, TKeyData&, TChain&) {
  NotReady();
}
void EncryptChained(const uint8_t*, uint8_t*, size_t, TChain&, const TKeyData&) {
  NotReady();
}
void DecryptChained(const uint8_t*, uint8_t*, size_t, TChain&, const TKeyData&) {
  NotReady();
}
void EncryptBuffer(const uint8_t*, uint8_t*, size_t, const std::string&) {
  NotReady();
}
void DecryptBuffer(const uint8_t*, uint8_t*, size_t, const std::string&) {
  NotReady();
}
std::string EncryptText(const std::string&, const std::string&) {
  NotReady();
}
std::string PasswordToKeyText(const std::string&) {
  NotReady();
}
// These zlib-facing entry points throw on any input, even a zero count or empty spans.
size_t DeflateBound(size_t) {
  NotReady();
}
size_t DeflateInto(std::span<const uint8_t>, std::span<uint8_t>, int) {
  NotReady();
}
size_t InflateInto(std::span<const uint8_t>, std::span<uint8_t>) {
  NotReady();
}
std::vector<uint8_t> CompressBuffer(std::span<const uint8_t>) {
  NotReady();
}
std::vector<uint8_t> DecompressBuffer(std::span<const uint8_t>, size_t) {
  NotReady();
}
// The RLE and pixel-packing calls throw before looking at their sizes or spans, so no output
// buffer is touched.
size_t RLEBound(int32_t, int32_t, int) {
  NotReady();
}
size_t EncodeRLE(std::span<const uint8_t>, std::span<uint8_t>, int32_t, int32_t, int) {
  NotReady();
}
size_t DecodeRLE(std::span<const uint8_t>, std::span<uint8_t>, int32_t, int32_t, int) {
  NotReady();
}
size_t PackPixels(uint8_t, std::span<const uint8_t>, std::span<uint8_t>, int32_t, int32_t, int) {
  NotReady();
}
size_t UnpackPixels(uint8_t, std::span<const uint8_t>, std::span<uint8_t>, int32_t, int32_t, int) {
  NotReady();
}

}  // namespace qv
