#pragma once

#include <vector>

namespace qv {

// A run of entry numbers first … last in reading order; empty when last is
// below first.
struct TEntryRange {
  int First = 0;
  int Last = -1;
  int Count() const { return Last >= First ? Last - First + 1 : 0; }
  bool Empty() const { return Last < First; }
  bool operator==(const TEntryRange&) const = default;
};

// The entries from a to b, whichever of them comes first.
TEntryRange RangeBetween(int a, int b);
// The part of a range inside a library of count entries.
TEntryRange ClipRange(TEntryRange range, int count);

// A block of grid cells: rows top … bottom, columns left … right.
struct TCellBlock {
  int Top = 0;
  int Bottom = 0;
  int Left = 0;
  int Right = 0;
  bool operator==(const TCellBlock&) const = default;
};

// The cells of a range in a grid of columns columns as at most three
// blocks: the rest of its first row, the full rows between, the start of
// its last row.
std::vector<TCellBlock> CellBlocks(TEntryRange range, int columns);

}  // namespace qv
