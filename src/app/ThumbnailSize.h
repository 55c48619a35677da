#pragma once

namespace qv {

// The size of the grid's thumbnails. Medium is the classic 80 × 80 cell.
enum class TThumbnailSize { Small = 0, Medium = 1, Large = 2 };

// The side of a cell in pixels: 48, 80 or 128.
int ThumbnailSide(TThumbnailSize size);
// "小", "中", "大".
const char* ThumbnailSizeText(TThumbnailSize size);
// The settings' names: "small", "medium", "large"; an unknown name is medium.
const char* ThumbnailSizeName(TThumbnailSize size);
TThumbnailSize ThumbnailSizeFromName(const char* name);

}  // namespace qv
