#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "imagelib/GameImages.h"

namespace qv {

// A library kept in two files: a data file of entries and an index file of
// their offsets (Wil and Wzl). Opening, closing and saving the pair are the
// same for both; a kind says how its data file's header reads, how its
// entries load from the index, and how both files are written.
class TPairedLibrary : public TGameImages {
 public:
  ~TPairedLibrary() override;

  void Initialize() override;
  void Finalize() override;
  void EndUpdate() override;
  std::unique_ptr<TGraphic> Get(int index, int32_t& x, int32_t& y) override;
  std::vector<std::string> LibraryFileNames() const override;
  bool RenderFiles(const TEntryList& entries, const std::vector<TByteSink*>& files) const override;

  // The size of the index file's header.
  virtual int IndexHeaderSize() const = 0;

 protected:
  TPairedLibrary(const std::string& fileName, TImageType type);

  // The index file name by the kind's naming rule.
  virtual std::string RuleIndexName() const = 0;
  // Reads the data file's header (and what follows it before the entries);
  // the entry count the header claims, or nothing when the file is not a
  // library of this kind.
  virtual std::optional<int32_t> ReadDataHeader(int64_t fileSize) = 0;
  // Makes the entries of the index's offsets, reading them from the data
  // file (one read event each).
  virtual void LoadEntries(const TIndexTable& table, int64_t fileSize) = 0;
  // The bytes of both files for a list of entries; the entries' offsets.
  virtual std::vector<int32_t> WriteFiles(const TEntryList& entries, TByteSink& data,
                                          TByteSink& index) const = 0;
  // The header kept in memory after a save that wrote count entries.
  virtual void HeaderSaved(int32_t count) = 0;
  // The picture of entry index and, where asked for, its offset; null when
  // there is nothing to show.
  virtual std::unique_ptr<TGraphic> Decode(int index, int32_t* x, int32_t* y) = 0;

  // The open data file; null before the first read.
  std::unique_ptr<TFileStream> m_FileStream;

 private:
  TOpenedFiles ReadFiles();
  void LoadIndex(int64_t fileSize, int32_t headerCount);
  void SaveFiles();  // writes the data file and its index from the entry list

  std::string m_IndexFileName;
  std::unique_ptr<TFileStream> m_IndexStream;
};

}  // namespace qv
