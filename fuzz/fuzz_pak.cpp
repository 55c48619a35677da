// A Pak file opened with the default password. The input's check code is set
// right before the open, so mutated headers still get past the password check
// and the index and entries are explored.
#include <array>
#include <span>
#include <vector>

#include "FuzzSupport.h"
#include "imagelib/Kestrovel.h"

namespace {

void MakeCheckCodeMatch(std::vector<uint8_t>& file) {
  std::array<uint8_t, qv::kPakSignatureBytes> first{};
  std::copy_n(file.begin(), std::min(file.size(), first.size()), first.begin());
  const int flavour = qv::PakFlavourOf(first);
  const size_t at = flavour < 0 ? 0 : static_cast<size_t>(qv::PakHeaderPosition(flavour));
  if (flavour < 0 || file.size() < at + qv::kPakHeaderBytes)
    return;
  const qv::TKeyMaterial& headerKey = qv::PakHeaderKey(flavour);
  qv::TChain chain = headerKey.Chain;
  qv::DecryptChained(file.data() + at, file.data() + at, qv::kPakHeaderBytes, chain,
                     headerKey.KeyData);
  auto header = qv::TPakFileHeader::FromBytes(
      std::span<const uint8_t, qv::kPakHeaderBytes>(file.data() + at, qv::kPakHeaderBytes));
  // An empty check code with stored key material takes the old-file path.
  if (header.CheckCode[0] != 0 || flavour != 0) {
    header.SetCheckCode(qv::EncryptText(qv::kPakCheckText2, qv::kDefaultPakPassword));
  }
  const auto bytes = header.ToBytes();
  chain = headerKey.Chain;
  qv::EncryptChained(bytes.data(), file.data() + at, bytes.size(), chain, headerKey.KeyData);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto& scratch = qv::fuzz::TheScratch();
  scratch.Clear();
  const std::string path = scratch.File("f.Pak");
  std::vector<uint8_t> file(data, data + size);
  MakeCheckCodeMatch(file);
  qv::fuzz::WriteFile(path, file.data(), file.size());
  qv::TKestrovel library(path);
  try {
    library.InputPassWord(qv::kDefaultPakPassword);
    if (!library.CheckPassword())
      return 0;
    library.Initialize();
    for (int i = 0; i < library.ImageCount(); ++i)
      library.GetImageInfo(i);
    qv::fuzz::ExerciseLibrary(library);
    if (library.Initialized())
      library.ChangePassword("other", false);
  } catch (const qv::EFileError&) {
    return 0;  // refused cleanly
  }
  return 0;
}
