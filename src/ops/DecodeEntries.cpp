#include "ops/DecodeEntries.h"

#include <algorithm>

#include "util/OrderedPipeline.h"

namespace qv {

int DecodeEntries(TGameImages& library, int start, int stop, const TTakeDecoded& take) {
  // Wis libraries read entries from the file and keep only index records;
  // the other kinds hold an entry list.
  const int count = library.ImageType() == TImageType::t_Wis
                        ? library.ImageCount()
                        : static_cast<int>(library.m_Images.size());
  start = std::max(start, 0);
  stop = std::min(stop, count - 1);
  if (stop < start)
    return 0;
  TOrderedPipeline<TDecodedEntry> pipeline;
  return pipeline.Run(
      stop - start + 1,
      [&library, start](int i) {
        TDecodedEntry entry;
        entry.Graphic = library.Get(start + i, entry.X, entry.Y);
        return entry;
      },
      [&take, start](int i, TDecodedEntry& entry) { return take(start + i, entry); });
}

}  // namespace qv
