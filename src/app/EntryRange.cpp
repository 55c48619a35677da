/*
 * Arithmetic on runs of entry numbers, used to turn a selection into grid cells.
 */
#include "app/EntryRange.h"

#include <algorithm>

namespace qv {

TEntryRange RangeBetween(int a, int b) {
  return {std::min(a, b), std::max(a, b)};
}

// {-3, 10} in 5 entries gives {0, 4}; {7, 9} in 5 entries clips to {7, 4}, which is empty, so {}
// is returned.
TEntryRange ClipRange(TEntryRange range, int count) {
  if (range.Empty() || count <= 0)
    return {};
  const TEntryRange clipped{std::max(range.First, 0), std::min(range.Last, count - 1)};
  return clipped.Empty() ? TEntryRange{} : clipped;
}

// With 4 columns, range 2 … 13 spans rows 0 to 3 and gives three blocks: {0,0,2,3}, {1,2,0,3} and
// {3,3,0,1}.
std::vector<TCellBlock> CellBlocks(TEntryRange range, int columns) {
  std::vector<TCellBlock> blocks;
  if (range.Empty() || columns <= 0 || range.First < 0)
    return blocks;
  const int firstRow = range.First / columns, firstCol = range.First % columns;
  const int lastRow = range.Last / columns, lastCol = range.Last % columns;
  if (firstRow == lastRow) {
    blocks.push_back({firstRow, firstRow, firstCol, lastCol});
    return blocks;
  }
  blocks.push_back({firstRow, firstRow, firstCol, columns - 1});
  if (lastRow - firstRow > 1)
    blocks.push_back({firstRow + 1, lastRow - 1, 0, columns - 1});
  blocks.push_back({lastRow, lastRow, 0, lastCol});
  return blocks;
}

}  // namespace qv
