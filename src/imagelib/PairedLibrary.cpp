#include "imagelib/PairedLibrary.h"

#include <algorithm>

#include "util/TextUtils.h"

namespace qv {

TPairedLibrary::TPairedLibrary(const std::string& fileName, TImageType type)
    : TGameImages(fileName, type) {}

TPairedLibrary::~TPairedLibrary() {
  TPairedLibrary::Finalize();
}

void TPairedLibrary::Initialize() {
  if (!FileExists(FFileName))
    return;
  ReadConsistently([this] { return ReadFiles(); }, [this] { Finalize(); });
}

void TPairedLibrary::Finalize() {
  FInitialized = false;
  SpaceDIB.reset();
  m_FileStream.reset();
  m_IndexStream.reset();
  TGameImages::Finalize();
}

std::vector<std::string> TPairedLibrary::LibraryFileNames() const {
  return {FFileName, m_IndexFileName.empty() ? RuleIndexName() : m_IndexFileName};
}

TGameImages::TOpenedFiles TPairedLibrary::ReadFiles() {
  if (!m_FileStream) {
    m_FileStream =
        std::make_unique<TFileStream>(ReadPathOf(FFileName), TFileStream::Mode::ReadWrite);
  }
  const int64_t fileSize = m_FileStream->Size();
  const std::optional<int32_t> headerCount = ReadDataHeader(fileSize);
  if (!headerCount)
    return {};
  LoadIndex(fileSize, *headerCount);
  // What the index holds, not what a header claims: loops over the entries
  // are bounded by what was read.
  FImageCount = static_cast<int>(m_Images.size());
  SpaceDIB = FillDIB();
  FInitialized = true;
  return {{FFileName, m_FileStream.get()},
          {LibraryFileNames()[1], m_IndexStream ? m_IndexStream.get() : nullptr}};
}

void TPairedLibrary::LoadIndex(int64_t fileSize, int32_t headerCount) {
  // What the header counts, for the progress of the read; the entries
  // actually read replace it at the end.
  FImageCount = std::max(headerCount, 0);
  FireBeginRead();
  ResetLoadBudget(fileSize);
  m_IndexFileName = FindIndexFile(RuleIndexName());
  if (m_IndexFileName.empty()) {
    // An empty library gets its index at the first save; entries without one
    // cannot be found, and a save would drop them.
    if (headerCount != 0) {
      NoteDamage(Format("the index file %s is missing; the data file's header counts %d entries",
                        ExtractFileName(RuleIndexName()).c_str(), headerCount));
    }
    FireEndRead();
    return;
  }
  if (!m_IndexStream) {
    m_IndexStream =
        std::make_unique<TFileStream>(ReadPathOf(m_IndexFileName), TFileStream::Mode::ReadWrite);
  }
  const TIndexTable table = ReadIndexTable(*m_IndexStream, IndexHeaderSize());
  CheckIndexTable(table, IndexHeaderSize(), headerCount);
  m_Images.reserve(table.Offsets.size());
  LoadEntries(table, fileSize);
  FireEndRead();
}

std::unique_ptr<TGraphic> TPairedLibrary::Get(int index, int32_t& x, int32_t& y) {
  return Decode(index, &x, &y);
}

void TPairedLibrary::EndUpdate() {
  SaveOrReload([this] { SaveFiles(); });
  TGameImages::EndUpdate();
}

void TPairedLibrary::SaveFiles() {
  // An index that came in another letter case is written under its own
  // name, never beside it.
  std::string indexName = m_IndexFileName;
  if (indexName.empty())
    indexName = FindFileIgnoreCase(RuleIndexName());
  if (indexName.empty())
    indexName = RuleIndexName();
  TSaveFile data(FFileName);
  TSaveFile index(indexName);
  const std::vector<int32_t> offsets = WriteFiles(Entries(), data, index);
  CommitLibraryPair(data, index, offsets, m_FileStream, m_IndexStream);
  FImageCount = static_cast<int32_t>(m_Images.size());
  HeaderSaved(FImageCount);
  m_IndexFileName = indexName;
}

bool TPairedLibrary::RenderFiles(const TEntryList& entries,
                                 const std::vector<TByteSink*>& files) const {
  TDiscardSink unwanted;
  TByteSink& data = !files.empty() && files[0] != nullptr ? *files[0] : unwanted;
  TDiscardSink unwantedIndex;
  TByteSink& index = files.size() > 1 && files[1] != nullptr ? *files[1] : unwantedIndex;
  WriteFiles(entries, data, index);
  return true;
}

}  // namespace qv
