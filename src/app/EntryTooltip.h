#pragma once

#include <string>

namespace qv {

class TGameImages;

// The tooltip of a grid cell: the entry's number, size and offset in the
// words of the status line, and its pixel format on a second line ("Wzl
// 16位色 压缩:TRUE", or for the kinds with one depth per library their kind
// line). Empty for a cell without an entry or an entry that cannot be read.
std::string EntryTooltip(TGameImages& library, int entry);

}  // namespace qv
