#pragma once

#include <optional>
#include <string>

#include "imagelib/GameImages.h"
#include "ops/Progress.h"
#include "ops/ResultTexts.h"

namespace qv {

// The conversions of "转换类型", by item position.
enum class TConvertKind { WilToPak = 0, WisToPak = 1, WzlToPak = 2, WilToWzl = 3 };

TImageType ConvertSourceType(TConvertKind kind);
TImageType ConvertTargetType(TConvertKind kind);
const char* ConvertTargetExtension(TConvertKind kind);  // ".Pak" or ".Wzl"
// The conversion from one kind into another, if there is one.
std::optional<TConvertKind> ConvertKindFor(TImageType source, TImageType target);
// A name's folder and stem with the target's extension: x.Wil gives x.Pak
// (or x.Wzl); an empty name gives the bare extension.
std::string ConvertTargetName(const std::string& name, TConvertKind kind);

struct TConvertParams {
  TConvertKind Kind = TConvertKind::WzlToPak;
  std::string SourceName;
  std::string TargetName;  // created or overwritten; must not name the source
  std::string Password;    // Pak targets; empty means "kestrovel"
  bool Compress = false;
};

struct TConvertResult {
  bool Ok = false;
  int SourceCount = 0;  // entries of the source
  int Count = 0;        // entries of the written target
  std::string Error;    // why it failed
  // Stopped on request: the half-made target was removed again.
  bool Cancelled = false;
  const char* Message() const {
    if (Cancelled && Error.empty())
      return kConvertCancelled;
    return Ok ? kConvertSucceeded : kConvertFailed;
  }
};

// Copies every entry of a library file into a newly created library of the
// target kind, entry numbers kept. Wil and Wzl sources are copied from their
// stored bytes; Wis entries are decoded and added again. The source file is
// opened by itself and never written; a target that names the source (or
// its index file) is refused. progress is called once per entry. When
// cancel is set the target is abandoned unsaved and its files are removed.
TConvertResult ConvertLibrary(const TConvertParams& params, const TProgressFn& progress,
                              const TCancelToken* cancel = nullptr);

// A decoded sprite made ready for Add: a DIB sprite as it is; a PNG sprite
// with alpha gives its colour pixels (those of opacity 0 set to 0) and an
// 8-bit mask of the opacities with the built-in palette.
struct TPreparedImage {
  TDIB Sprite;
  std::optional<TDIB> Mask;
  TDIB* MaskOrNull() { return Mask ? &*Mask : nullptr; }
};
TPreparedImage PrepareConvertImage(const TGameImages& target, TGraphic graphic);

}  // namespace qv
