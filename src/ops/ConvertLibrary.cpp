#include "ops/ConvertLibrary.h"

#include <atomic>
#include <exception>
#include <memory>
#include <optional>

#include "imagelib/LibraryKind.h"
#include "ops/LibraryOpen.h"
#include "util/CommitRecord.h"
#include "util/FileUtils.h"
#include "util/LibraryLock.h"
#include "util/OrderedPipeline.h"
#include "util/Platform.h"
#include "util/TextUtils.h"

namespace qv {

namespace {

// The files a library of a kind is made of: the data file and, for the
// kinds that have one, the index named by the index naming rule.
std::vector<std::string> LibraryFiles(const std::string& name, TImageType type) {
  std::vector<std::string> files{name};
  const std::string stem = ExtractFilePath(name) + ExtractFileStem(name);
  if (type == TImageType::t_Wil)
    files.push_back(stem + ".WIX");
  if (type == TImageType::t_Wzl)
    files.push_back(stem + ".WZX");
  return files;
}

// Whether two names lead to the same file. Index files are found in any
// letter case, so names are also compared that way: refusing a harmless
// pair is better than writing over a source.
bool SameFile(const std::string& a, const std::string& b) {
  const auto same = [](const std::string& x, const std::string& y) {
    const TFileIdentity idX = TFileIdentity::OfPath(x);
    return idX.Exists && idX.SameFile(TFileIdentity::OfPath(y));
  };
  if (same(a, b))
    return true;
  if (SameTextAscii(platform::NormalPath(a), platform::NormalPath(b)))
    return true;
  const std::string foundA = FindFileIgnoreCase(a), foundB = FindFileIgnoreCase(b);
  return !foundA.empty() && !foundB.empty() && same(foundA, foundB);
}

bool TargetTouchesSource(const TConvertParams& params) {
  for (const auto& source : LibraryFiles(params.SourceName, ConvertSourceType(params.Kind))) {
    for (const auto& target : LibraryFiles(params.TargetName, ConvertTargetType(params.Kind))) {
      if (SameFile(source, target))
        return true;
    }
  }
  return false;
}

// Removes the files of a target library this run created; a file that
// cannot be removed is named in error.
void RemoveTarget(const TConvertParams& params, std::string& error) {
  for (const auto& name : LibraryFiles(params.TargetName, ConvertTargetType(params.Kind))) {
    const std::string found = FindFileIgnoreCase(name);
    if (!found.empty() && !platform::RemoveFile(found) &&
        platform::LastError().Kind != platform::TErrorKind::NotFound && error.empty())
      error = "cannot remove " + found + ": " + platform::LastError().Text;
  }
}

// Copies every entry; false when cancel stopped it first. Entries are
// converted (decoded, compressed) on every core and appended here in order,
// so entry numbers stay aligned and memory holds only the pipeline's window
// of converted entries besides the target's list.
bool CopyEntries(TGameImages& source, TGameImages& target, const TConvertParams& params,
                 const TProgressFn& progress, const TCancelToken* cancel) {
  if (params.Kind == TConvertKind::WisToPak) {
    // Wis entries are read from the file on demand (Get may run on several
    // threads): decode each and build the entry Add would store.
    const int count = source.ImageCount();
    TOrderedPipeline<std::optional<std::unique_ptr<TImageData>>> pipeline;
    bool stopped = false;
    pipeline.Run(
        count,
        [&](int i) -> std::optional<std::unique_ptr<TImageData>> {
          int32_t x = 0, y = 0;
          std::unique_ptr<TGraphic> graphic = source.Get(i, x, y);
          if (!graphic)
            return std::nullopt;  // nothing to add
          TPreparedImage prepared = PrepareConvertImage(target, std::move(*graphic));
          return target.MakeEntry(prepared.Sprite, x, y, params.Compress, prepared.MaskOrNull());
        },
        [&](int i, std::optional<std::unique_ptr<TImageData>>& entry) {
          if (CancelRequested(cancel)) {
            stopped = true;
            return false;
          }
          if (progress)
            progress(i + 1, count);
          if (entry)
            target.AddEntry(std::move(*entry));
          return true;
        });
    return !stopped;
  }
  // Wil and Wzl entries are copied from their stored bytes, one appended
  // entry per source entry.
  const int count = static_cast<int>(source.m_Images.size());
  TOrderedPipeline<std::unique_ptr<TImageData>> pipeline;
  bool stopped = false;
  pipeline.Run(
      count,
      [&](int i) {
        return target.ConvertEntry(source.m_Images[static_cast<size_t>(i)].get(), source,
                                   params.Compress);
      },
      [&](int i, std::unique_ptr<TImageData>& entry) {
        if (CancelRequested(cancel)) {
          stopped = true;
          return false;
        }
        if (progress)
          progress(i + 1, count);
        target.AppendConverted(std::move(entry));
        return true;
      });
  return !stopped;
}

void ConvertEntries(const TConvertParams& params, const TProgressFn& progress,
                    const TCancelToken* cancel, TConvertResult& result) {
  TOpenResult opened = OpenLibraryFile(params.SourceName, ConvertSourceType(params.Kind));
  if (!opened) {
    result.Error = opened.Message();
    return;
  }
  std::unique_ptr<TGameImages> source = std::move(opened.Library);
  if (!source->DamageReason().empty()) {
    // A copy would silently lack what the damage hides.
    result.Error = "the source " + params.SourceName + " is damaged (" + source->DamageReason() +
                   "); repair it first";
    return;
  }
  result.SourceCount = source->ImageCount();
  if (progress)
    progress(0, result.SourceCount);

  const std::string password = params.Password.empty() ? kDefaultPakPassword : params.Password;
  // Any depth will do for the header of the new file: every entry keeps its
  // own. The source's is the natural one.
  const int bitCount = source->BitCount();
  std::unique_ptr<TGameImages> creator =
      CreateLibraryObject(params.TargetName, ConvertTargetType(params.Kind));
  if (!creator) {
    result.Error = "Pak libraries are not supported by this build";
    return;
  }
  if (!creator->CreateFile(bitCount, password)) {
    result.Error = "cannot create " + params.TargetName;
    return;
  }
  creator.reset();

  TOpenResult made = OpenLibraryFile(params.TargetName, ConvertTargetType(params.Kind), password);
  if (!made) {
    result.Error = made.Message();
    return;
  }
  std::unique_ptr<TGameImages> target = std::move(made.Library);
  target->BeginUpdate(-1);
  bool copied = false;
  try {
    copied = CopyEntries(*source, *target, params, progress, cancel);
  } catch (...) {
    // Leave the update before the error goes on; the half-filled list is
    // not saved.
    target->Finalize();
    throw;
  }
  if (!copied) {
    // Stopped: the half-filled list is dropped unsaved, and the empty
    // library made for it goes again.
    target->Finalize();
    target.reset();
    result.Cancelled = true;
    RemoveTarget(params, result.Error);
    return;
  }
  target->EndUpdate();
  result.Count = target->ImageCount();
  result.Ok = true;
}

// The new library is made under a hidden name in the target's folder and
// put in place as one change only when it is complete, so a conversion that
// fails (a full disk, a damaged source, a killed process) leaves no target
// behind, and an older target stays as it was.
class TScratchTarget {
 public:
  TScratchTarget(const std::string& target, TImageType type) : m_type(type) {
    static std::atomic<unsigned> serial{0};
    m_path = ExtractFilePath(ResolveSymlinks(target)) +
             Format(".convert-%d-%u", platform::ProcessId(), serial.fetch_add(1)) +
             ExtractFileExt(target);
  }
  ~TScratchTarget() {
    if (m_placed)
      return;
    for (const std::string& file : Files())
      platform::RemoveFile(file);
    TCommitRecord::RemoveLeftovers(Files());
  }
  TScratchTarget(const TScratchTarget&) = delete;
  TScratchTarget& operator=(const TScratchTarget&) = delete;

  const std::string& Path() const { return m_path; }

  // Puts the finished library over the target (and its index).
  void PlaceOver(const std::string& target) {
    const std::vector<std::string> scratch = Files();
    std::vector<std::string> finals{target};
    if (scratch.size() > 1)
      finals.push_back(IndexFileNameFor(target, m_type));
    std::vector<TCommitRecord::TFile> files;
    for (size_t i = 0; i < scratch.size(); ++i) {
      const std::string final = ResolveSymlinks(finals[i]);
      // A replaced target keeps its permission bits (and owner, where the
      // system allows).
      platform::KeepAttributes(final, scratch[i]);
      files.push_back({scratch[i], final, finals[i]});
    }
    TCommitRecord::Commit(target, files, [this] { m_placed = true; });
  }

 private:
  std::vector<std::string> Files() const {
    std::vector<std::string> files{m_path};
    const std::string index = IndexFileNameFor(m_path, m_type);
    if (!index.empty())
      files.push_back(index);
    return files;
  }

  TImageType m_type;
  std::string m_path;
  bool m_placed = false;
};

// Why the target cannot be written, or "".
std::string TargetRefusal(const TConvertParams& params) {
  const TImageType type = ConvertTargetType(params.Kind);
  if (!SameTextAscii(ExtractFileExt(params.TargetName), KindExtension(type))) {
    return Format("a %s library is named *%s", ImageTypeName(type), KindExtension(type));
  }
  const std::string owner = OtherLibraryOfIndex(params.TargetName, type);
  if (!owner.empty()) {
    return "the index of " + params.TargetName + " belongs to the library " + owner;
  }
  std::vector<std::string> files{params.TargetName};
  const std::string index = IndexFileNameFor(params.TargetName, type);
  if (!index.empty())
    files.push_back(index);
  for (const std::string& file : files) {
    const std::string refusal = WriteRefusal(file);
    if (!refusal.empty())
      return refusal;
  }
  return "";
}

// Messages name the library being made, never its hidden working name.
std::string NameTheTarget(std::string text, const std::string& scratch, const std::string& target) {
  for (size_t at = text.find(scratch); at != std::string::npos;
       at = text.find(scratch, at + target.size())) {
    text.replace(at, scratch.size(), target);
  }
  return text;
}

}  // namespace

TImageType ConvertSourceType(TConvertKind kind) {
  switch (kind) {
    case TConvertKind::WisToPak:
      return TImageType::t_Wis;
    case TConvertKind::WzlToPak:
      return TImageType::t_Wzl;
    case TConvertKind::WilToPak:
    case TConvertKind::WilToWzl:
      break;
  }
  return TImageType::t_Wil;
}

TImageType ConvertTargetType(TConvertKind kind) {
  return kind == TConvertKind::WilToWzl ? TImageType::t_Wzl : TImageType::t_Kestrovel;
}

const char* ConvertTargetExtension(TConvertKind kind) {
  return kind == TConvertKind::WilToWzl ? ".Wzl" : ".Pak";
}

std::optional<TConvertKind> ConvertKindFor(TImageType source, TImageType target) {
  if (target == TImageType::t_Kestrovel) {
    switch (source) {
      case TImageType::t_Wil:
        return TConvertKind::WilToPak;
      case TImageType::t_Wis:
        return TConvertKind::WisToPak;
      case TImageType::t_Wzl:
        return TConvertKind::WzlToPak;
      case TImageType::t_Kestrovel:
        return std::nullopt;
    }
  }
  if (target == TImageType::t_Wzl && source == TImageType::t_Wil)
    return TConvertKind::WilToWzl;
  return std::nullopt;
}

std::string ConvertTargetName(const std::string& name, TConvertKind kind) {
  return ExtractFilePath(name) + ExtractFileStem(name) + ConvertTargetExtension(kind);
}

TPreparedImage PrepareConvertImage(const TGameImages& target, TGraphic graphic) {
  (void)target;  // every target of a conversion keeps each entry's own depth
  TPreparedImage prepared;
  prepared.Sprite = std::move(graphic.Dib);
  const int w = prepared.Sprite.Width(), h = prepared.Sprite.Height();
  if (!graphic.HasAlphaChannel() ||
      graphic.Alpha.size() != static_cast<size_t>(w) * static_cast<size_t>(h)) {
    return prepared;
  }
  TDIB mask(w, h, 8);  // with the built-in palette
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const uint8_t alpha = graphic.Alpha[static_cast<size_t>(y) * w + x];
      mask.SetRawAt(x, y, alpha);
      if (alpha == 0)
        prepared.Sprite.SetRawAt(x, y, 0);
    }
  }
  prepared.Mask = std::move(mask);
  return prepared;
}

TConvertResult ConvertLibrary(const TConvertParams& params, const TProgressFn& progress,
                              const TCancelToken* cancel) {
  TConvertResult result;
  if (params.SourceName.empty() || !FileExists(params.SourceName)) {
    result.Error = "the source " + params.SourceName + " does not exist";
    return result;
  }
  if (params.TargetName.empty()) {
    result.Error = "no target file was given";
    return result;
  }
  if (TargetTouchesSource(params)) {
    result.Error = "the target " + params.TargetName + " would overwrite the source";
    return result;
  }
  result.Error = TargetRefusal(params);
  if (!result.Error.empty())
    return result;
  std::string scratchName;
  try {
    // Nobody else writes the target meanwhile.
    TLibraryLock lock;
    lock.Acquire(params.TargetName, TLibraryLock::DefaultWait());
    TScratchTarget scratch(params.TargetName, ConvertTargetType(params.Kind));
    scratchName = scratch.Path();
    TConvertParams work = params;
    work.TargetName = scratch.Path();
    ConvertEntries(work, progress, cancel, result);
    if (result.Ok)
      scratch.PlaceOver(params.TargetName);
  } catch (const std::exception& e) {
    // A file error of either library: the source is never written, and no
    // target is left behind (an older one stays as it was).
    result.Ok = false;
    result.Error = e.what();
  }
  if (!scratchName.empty())
    result.Error = NameTheTarget(result.Error, scratchName, params.TargetName);
  return result;
}

}  // namespace qv
