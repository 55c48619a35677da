#pragma once

#include <cstdint>
#include <string>

#include "imagelib/GameImages.h"
#include "ops/ResultTexts.h"

namespace qv {

// Writing entries of a library as picture files: one entry chosen by the
// user ("导出") and each entry of a batch export with its placement file.

// The formats of the export dialog's list, by item position: "PNG", "BMP",
// "TGA", "自动" (each sprite in the format it is stored in: PNG sprites as
// PNG, DIB sprites as BMP).
enum class TExportFormat : uint8_t { Png = 0, Bmp = 1, Tga = 2, Auto = 3 };

// Writes one entry as a batch export does: image file and placement file
// named after the index (D + "%.5d" + ".PNG"/".BMP"/".TGA", D +
// "Placements/" + "%.5d" + ".txt"). The folder ends with a delimiter and
// holds the Placements folder. Offsets start at (0, 0) for every entry, so a
// blank entry gets (0, 0). Returns false and sets error when the entry
// cannot be decoded (unreadable is set then, and nothing is written) or a
// file could not be written. Several threads may call it at once.
[[nodiscard]] bool ExportEntry(TGameImages& library, int index, const std::string& folder,
                               TExportFormat format, bool& unreadable, std::string& error);

// The formats of the single-entry export, by the save dialog's filter
// position: "PNG 文件", "BMP 文件", "TGA 文件".
enum class TSingleFormat { Png = 0, Bmp = 1, Tga = 2 };

// ".PNG", ".BMP" or ".TGA".
const char* SingleFormatExtension(TSingleFormat format);

// How a single-entry export ended.
enum class TSingleExport {
  Written,        // the file was written
  WrittenDibBmp,  // written as BMP from a plain bitmap sprite (its own message)
  Undecodable,    // the library could not decode the entry: nothing written
  Failed,         // the file could not be written
};

struct TSingleExportResult {
  TSingleExport Outcome = TSingleExport::Failed;
  std::string Error;  // why it failed
  bool Ok() const {
    return Outcome == TSingleExport::Written || Outcome == TSingleExport::WrittenDibBmp;
  }
  // "图片导出成功 ！！！", "图片导出成功！！！" (a plain bitmap sprite written as BMP)
  // or "图片导出失败 ！！！".
  const char* Message() const;
};

// Writes entry index of an open library as one image file (no placement
// file): a PNG sprite is saved as it is, any other sprite as PNG
// (compression level 9), as BMP at its own depth, or as TGA at 24 or 32 bits.
[[nodiscard]] TSingleExportResult ExportSingleEntry(TGameImages& library, int index,
                                                    const std::string& fileName,
                                                    TSingleFormat format);

}  // namespace qv
