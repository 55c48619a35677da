/*
 * Table-driven checks of four pure functions: the import planner, the offset-text parser, the
 * import file sort and the delete-range clipper. PlanImport takes the dialog's content, mode,
 * start, stop and blank count, plus the library's image count and the number of files found. It
 * returns a plan of mode, start, stop and count. The cases pin down swapping, clipping, empty
 * libraries and switches to another mode, and the other tests fix parsing and ordering rules with
 * worked examples.
 */
#include <gtest/gtest.h>

#include "ops/BatchImport.h"
#include "ops/DeleteRange.h"

namespace qv {
namespace {

using C = TImportContent;
using M = TImportMode;

TEST(PlanImport, CountStartAndStopForEveryContentAndMode) {
  struct Case {
    const char* what;
    C content;
    M mode;
    int start, stop, count, images, files;
    // The expected plan of mode, start, stop and count, compared as one value by EXPECT_EQ.
    TImportPlan plan;
  } cases[] = {
      {"append files", C::ImagesAndOffsets, M::Append, 7, 9, 0, 10, 4, {M::Append, 7, 9, 4}},
      {"append no files", C::Images, M::Append, 0, 0, 0, 10, 0, {M::Append, 0, 0, 0}},
      {"insert at 3 of 10", C::Images, M::Insert, 3, 0, 0, 10, 4, {M::Insert, 3, 0, 4}},
      {"insert beyond the end", C::Images, M::Insert, 50, 0, 0, 10, 4, {M::Insert, 9, 0, 4}},
      {"insert into empty", C::Images, M::Insert, 5, 0, 0, 0, 4, {M::Append, -1, 0, 4}},
      {"overwrite 10..99, 5 files",
       C::Images,
       M::Overwrite,
       10,
       99,
       0,
       200,
       5,
       {M::Overwrite, 10, 14, 5}},
      {"overwrite swapped",
       C::Images,
       M::Overwrite,
       99,
       10,
       0,
       200,
       500,
       {M::Overwrite, 10, 99, 90}},
      {"overwrite clipped to the end",
       C::Images,
       M::Overwrite,
       5,
       99,
       0,
       8,
       50,
       {M::Overwrite, 5, 7, 3}},
      {"overwrite outside", C::Images, M::Overwrite, 5, 9, 0, 0, 3, {M::Overwrite, -1, -1, 0}},
      {"overwrite no files", C::Images, M::Overwrite, 2, 6, 0, 10, 0, {M::Overwrite, 2, 1, 0}},
      {"offsets only", C::Offsets, M::Append, 2, 6, 0, 10, 5, {M::Overwrite, 2, 6, 0}},
      {"blank append 3", C::Blank, M::Append, 0, 0, 3, 10, 0, {M::Append, 0, 0, 3}},
      {"blank append negative", C::Blank, M::Append, 0, 0, -3, 10, 0, {M::Append, 0, 0, 0}},
      {"blank insert 4 at 2", C::Blank, M::Insert, 2, 0, 4, 10, 0, {M::Insert, 2, 0, 4}},
      {"blank insert into empty", C::Blank, M::Insert, 2, 0, 4, 0, 0, {M::Append, -1, 0, 4}},
      {"blank overwrite", C::Blank, M::Overwrite, 8, 3, 0, 10, 0, {M::Overwrite, 3, 8, 6}},
      {"blank overwrite clipped", C::Blank, M::Overwrite, 8, 30, 0, 10, 0, {M::Overwrite, 8, 9, 2}},
      // The count is for blank entries appended or inserted only.
      {"pictures ignore the count", C::Images, M::Append, 0, 0, 7, 10, 2, {M::Append, 0, 0, 2}},
  };
  for (const auto& c : cases) {
    TImportParams params;
    params.Content = c.content;
    params.Mode = c.mode;
    params.Start = c.start;
    params.Stop = c.stop;
    params.Count = c.count;
    // Every case runs inside one test, so the streamed name is what tells a failing case apart.
    EXPECT_EQ(PlanImport(params, c.images, c.files), c.plan) << c.what;
  }
}

// Per the table, "5, 6" leaves y at 0, ",4" puts 4 in x rather than y, text that is not a number
// gives 0, a third field is ignored, and an explicit + sign is accepted.
TEST(ParseOffsetText, CommaSeparatedFields) {
  struct Case {
    const char* text;
    TPoint offset;
  } cases[] = {
      {"12,-5", {12, -5}}, {"12", {12, 0}}, {"5, 6", {5, 0}},  {"-3,7", {-3, 7}}, {"", {0, 0}},
      {",4", {4, 0}},      {"a,b", {0, 0}}, {"1,2,3", {1, 2}}, {"0,0", {0, 0}},   {"+8,-0", {8, 0}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ParseOffsetText(c.text), c.offset) << c.text;
}

// The order compares characters as they stand, so 10 sorts before 2 and upper-case B before
// lower-case a. Numbered files come out in numeric order only when they are zero-padded to the
// same width.
TEST(SortImportFiles, OrdinalAndCaseSensitive) {
  std::vector<std::string> files = {"/in/00010.png", "/in/a.TGA", "/in/00002.png", "/in/00001.bmp"};
  SortImportFiles(files);
  EXPECT_EQ(files, (std::vector<std::string>{"/in/00001.bmp", "/in/00002.png", "/in/00010.png",
                                             "/in/a.TGA"}));
  files = {"/in/2.png", "/in/10.png", "/in/1.png", "/in/a.png", "/in/B.png"};
  SortImportFiles(files);
  EXPECT_EQ(files, (std::vector<std::string>{"/in/1.png", "/in/10.png", "/in/2.png", "/in/B.png",
                                             "/in/a.png"}));
}

TEST(ClipDeleteRange, AdjustedInTheDialogsOrder) {
  struct Case {
    int start, stop, count;
    TClippedRange range;
  } cases[] = {
      {7, 7, 60, {7, 7, true}},       {-4, 2, 60, {0, 2, true}},
      {50, 80, 60, {50, 59, true}},   {9, 3, 60, {3, 3, true}},  // not swapped
      {100, 200, 60, {59, 59, true}}, {0, 0, 0, {-1, -1, false}},
      {-5, -2, 10, {-2, -2, false}},  {3, 5, 1, {0, 0, true}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ClipDeleteRange(c.start, c.stop, c.count), c.range)
        << c.start << ".." << c.stop << " of " << c.count;
  }
}

}  // namespace
}  // namespace qv
