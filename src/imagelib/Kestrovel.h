#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "crypto/ChainCipher.h"
#include "imagelib/GameImages.h"
#include "imagelib/PakRecords.h"

namespace qv {

// The Pak ("Data") container: one file whose header is enciphered under a
// fixed header key and whose index and per-entry heads are enciphered under
// key material derived from a password; pixel data is stored in plain form,
// raw or compressed. Three signature flavours (0, 1, 2) and two layouts
// (current: header, index, entries; legacy: entries, then the index). New
// files are flavour 2, current layout.
//
// Opening: construct, InputPassWord, CheckPassword (repeat with other
// passwords while it fails), then Initialize. Every rewrite of the file is
// written completely beside it and renamed over it, so a failed save leaves
// the old file intact; a refused password never writes anything.
class TKestrovel : public TGameImages {
 public:
  explicit TKestrovel(const std::string& fileName);
  ~TKestrovel() override;

  // Derives the key material of a password (as typed, UTF-8). Nothing else.
  void InputPassWord(const std::string& password);
  // Opens the file, reads signature and header and checks the password last
  // given. An old flavour-0 file that stored its key material instead of a
  // check code is upgraded (once) when the password matches it.
  bool CheckPassword();
  // Re-keys the open container to a new password (the default one when
  // empty) and rewrites the file; with backup the file as it was is first
  // copied to FileName + ".bak". Pixel data is not touched. False when the
  // container is not open.
  bool ChangePassword(const std::string& newPassword, bool backup);
  // The deciphered head of an entry (a legacy head is given in the same
  // record: its pixel format from the library's bit count, DataLength the
  // packed size when packed). Null when not open, during an update, out of
  // range or empty. Valid until the next call.
  const TPakImageHead* GetImageInfo(int index);

  TGraphic* GetBitmap(int index) override;
  TPoint GetPoint(int index) override;
  void SetPoint(int index, TPoint point) override;
  void Initialize() override;
  void Finalize() override;
  void EndUpdate() override;
  void Reload() override;
  bool RenderFiles(const TEntryList& entries, const std::vector<TByteSink*>& files) const override;
  std::unique_ptr<TImageData> ConvertEntry(const TImageData* source, const TGameImages& sourceLib,
                                           bool compress) const override;
  bool CreateFile(int bitCount, const std::string& password) override;
  std::unique_ptr<TGraphic> Get(int index, int32_t& x, int32_t& y) override;
  std::optional<std::unique_ptr<TImageData>> CroppedEntry(int index) const override;
  TEntrySummary Summarize(int index) override;
  // Legacy entries all have the library's bit count; current ones keep their own.
  bool NormalisesImports() const override { return m_bfType == 0; }

  bool LegacyLayout() const { return m_bfType == 0; }
  int Flavour() const { return m_btKestrovel; }
  int DataStart() const { return PakDataStart(m_btKestrovel); }
  const TPakFileHeader& Header() const { return FHeader; }
  // The compression type of a legacy entry, or 0/2 (raw/zlib) for a current
  // one; nothing for an empty entry.
  std::optional<uint8_t> CompressionOf(int index) const;

  uint8_t m_bfType = 0;
  uint8_t m_btKestrovel = 0;

 protected:
  std::unique_ptr<TImageData> BuildImageData(TDIB& bitmap, int32_t x, int32_t y, bool compress,
                                             TDIB* alpha) const override;

 private:
  // One entry decoded into its colour bitmap and, when it has one, its alpha
  // plane (an 8-bit bitmap of the same size).
  enum class TDecodeResult { Ok, Blank, Failed };
  struct TDecoded {
    TDIB Colour;
    std::optional<TDIB> Alpha;
    int32_t X = 0;
    int32_t Y = 0;
    uint8_t Compression = 0;  // what a rebuilt entry should ask for
  };
  TDecodeResult DecodeEntry(const TImageData& entry, TDecoded& out) const;
  TDecodeResult DecodeCurrent(const TImageData& entry, TDecoded& out) const;
  TDecodeResult DecodeLegacy(const TImageData& entry, TDecoded& out) const;
  std::unique_ptr<TGraphic> BlankGraphic();

  // Reading.
  bool ReadSignatureAndHeader();
  bool VerifyPassword();
  void UpgradeStoredKey();
  void LoadIndex();
  void LoadCurrentIndex();
  void LoadLegacyIndex();
  // Damage an index shows: fewer entries than the header counts, an index
  // inside the header.
  void CheckIndexRun(size_t kept);
  // Notes what is wrong with where an entry of size bytes lies: inside the
  // header or the index, past the end of the file.
  void CheckEntryPlace(size_t number, int64_t offset, int64_t size, int64_t indexBegin,
                       int64_t indexEnd);
  // Reads an entry's bytes (shared with an earlier entry at the same
  // place); false, with the damage noted, when they cannot be loaded.
  bool LoadEntryBytes(TImageData& entry, size_t number, int64_t size,
                      std::map<int32_t, const TImageData*>& loaded);
  void ReadLoaded(int64_t offset, uint8_t* out, size_t count) const;
  std::vector<uint8_t> ReadIndexRun(int64_t offset, int64_t entries, int entryBytes) const;

  // Heads of stored entries, deciphered and enciphered with the active key.
  std::array<uint8_t, kPakImageHeadBytes> DecryptHead(const TImageData& entry) const;
  void EncryptHead(TImageData& entry, const uint8_t* head, int count) const;

  // Writing.
  std::unique_ptr<TImageData> BuildEntry(TDIB& bitmap, int32_t x, int32_t y, uint8_t compression,
                                         const TDIB* alpha) const;
  std::unique_ptr<TImageData> BuildCurrentEntry(const TPakImageHead& head,
                                                std::vector<uint8_t> pixels, bool compress) const;
  std::unique_ptr<TImageData> BuildLegacyEntry(TDIB& bitmap, int32_t x, int32_t y,
                                               uint8_t compression) const;
  // The file a save writes for a list of entries with `header` (whose key
  // fields are ignored) and the key material `key`, written into out;
  // `heads` optionally gives new head bytes per entry. Returns the header
  // as written (count, layout, index offset) and the entries' offsets.
  struct TContainerLayout {
    TPakFileHeader Header;
    std::vector<int32_t> Offsets;
  };
  TContainerLayout WriteContainer(const TEntryList& entries, TPakFileHeader header,
                                  const TKeyMaterial& key,
                                  const std::vector<std::vector<uint8_t>>* heads,
                                  TByteSink& out) const;
  // Rewrites the whole file from the entry list with `header` (whose key
  // fields are ignored) and the key material `key`; `heads` optionally gives
  // new head bytes per entry. The in-memory state is updated only after the
  // new file is in place.
  void SaveContainer(TPakFileHeader header, const TKeyMaterial& key,
                     const std::vector<std::vector<uint8_t>>* heads);
  // The first DataStart() bytes of the file: the bytes before the header as
  // they were, the header (key fields zeroed) enciphered with the flavour's
  // header key, and for flavour 0 the byte after it.
  std::vector<uint8_t> HeaderBlock(const TPakFileHeader& header) const;
  void ReopenFile();

  TPakFileHeader FHeader;
  std::array<uint8_t, kPakSignatureBytes> FHeaderInfo{};
  TKeyData FKeyData{};
  TChain FChain{};
  bool FPasswordAccepted = false;
  // The bytes before the header as the file holds them; rewritten as they
  // are. (A flavour-0 file signed "Kestrovel" has the last four letters over
  // the start of its header; as the header's title is written back as read,
  // its encipherment gives those letters again.)
  std::vector<uint8_t> m_LeadIn;
  std::unique_ptr<TFileStream> m_FileStream;
  // Set while an open is under way: the signature and header were read and
  // the entries are still to be read, straight from the file.
  bool m_OpenPending = false;
  int64_t m_nOpenFileSize = 0;
  std::unique_ptr<TGraphic> m_SpaceGraphic;
  TPakImageHead m_ImageInfo;
};

}  // namespace qv
