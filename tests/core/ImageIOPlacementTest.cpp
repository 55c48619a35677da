/*
 * Tests the placement files that keep an image's x, y offset in a Placements folder beside it, and
 * the folder scan that picks importable images. PlacementFileName maps an image path to
 * Placements/<name>.txt, and WritePlacement writes two CRLF-terminated lines there. ReadPlacement
 * takes the image path, reads the two lines back and turns anything unreadable into 0.
 * CollectImageFiles appends files with a BMP, PNG or TGA extension to a list and calls a callback
 * for each folder entry it meets.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "PngFixture.h"
#include "imageio/ImageFolder.h"
#include "imageio/Placement.h"
#include "util/FileUtils.h"
#include "util/TextUtils.h"

namespace qv {
namespace {

using test::TempDir;

TEST(Placement, FileNameBesideTheImage) {
  struct Case {
    std::string image;
    std::string placement;
  } cases[] = {
      {"/out/00042.PNG", "/out/Placements/00042.txt"},
      {"/x/Hero.Tga", "/x/Placements/Hero.txt"},
      {"/x/a.png.png", "/x/Placements/a.txt"},
      // Without a folder the placement goes with the system's own delimiter.
      {"plain.bmp", std::string("Placements") + PathDelim + "plain.txt"},
      {"/x/精灵.png", "/x/Placements/精灵.txt"},
  };
  // The extension is dropped whatever its case, a doubled ".png.png" is cut back to the bare name
  // too, and non-ASCII names pass through unchanged.
  for (const auto& c : cases)
    EXPECT_EQ(PlacementFileName(c.image), c.placement) << c.image;
}

TEST(Placement, WriteThenRead) {
  TempDir dir;
  ASSERT_TRUE(test::MakeFolder(dir / "Placements"));
  // The full 32-bit range is included. INT32_MIN is written as an expression because 2147483648
  // alone does not fit in int.
  for (TPoint p : {TPoint{-5, 12}, TPoint{0, 0}, TPoint{-2147483647 - 1, 2147483647}}) {
    // WritePlacement takes the placement path, while ReadPlacement takes the image path.
    ASSERT_TRUE(WritePlacement(PlacementFileName(dir / "00007.PNG"), p));
    EXPECT_EQ(ReadPlacement(dir / "00007.PNG"), p);
  }
  ASSERT_TRUE(WritePlacement(PlacementFileName(dir / "a.png"), {-5, 12}));
  const auto bytes = test::ReadAll(dir / "Placements/a.txt");
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "-5\r\n12\r\n");
}

TEST(Placement, ContentsAsRead) {
  TempDir dir;
  ASSERT_TRUE(test::MakeFolder(dir / "Placements"));
  // The UTF-16 texts get explicit lengths because their NUL bytes would end a plain C string. They
  // are split after each \0 so a following digit is not read into an octal escape.
  struct Case {
    const char* what;
    std::string text;
    TPoint expected;
  } cases[] = {
      {"one line", "7", {7, 0}},
      {"signs", "+3\r\n-0\r\n", {3, 0}},
      {"leading blank", " 3\r\n4\r\n", {0, 4}},
      {"trailing blank", "3 \r\n4\r\n", {0, 4}},
      {"LF", "5\n6\n", {5, 6}},
      {"CR", "5\r6\r", {5, 6}},
      {"empty first line", "\r\n9", {0, 9}},
      {"third line ignored", "1\r\n2\r\n3\r\n", {1, 2}},
      {"UTF-8 mark", "\xEF\xBB\xBF-8\r\n9\r\n", {-8, 9}},
      {"UTF-16 mark",
       std::string("\xFF\xFE-\0"
                   "8\0\r\0\n\0"
                   "9\0",
                   12),
       {-8, 9}},
      {"UTF-16 big-endian mark",
       std::string("\xFE\xFF\0"
                   "4\0\n\0"
                   "5",
                   8),
       {4, 5}},
      {"empty file", "", {0, 0}},
      {"letters", "x1\r\n2y", {0, 0}},
  };
  // Each line is read on its own, and a line that is not a plain signed number, blanks included,
  // gives 0. Lines may end in CRLF, LF or CR, a UTF-8 or UTF-16 mark is skipped, and lines past
  // the second are ignored.
  for (const auto& c : cases) {
    test::WriteAll(dir / "Placements/s.txt", std::vector<uint8_t>(c.text.begin(), c.text.end()));
    EXPECT_EQ(ReadPlacement(dir / "s.bmp"), c.expected) << c.what;
  }
  // A missing file reads as 0, 0 instead of failing.
  EXPECT_EQ(ReadPlacement(dir / "none.bmp"), (TPoint{0, 0}));

  // A first line longer than what is read cannot be taken for a number.
  std::string huge(70000, '0');
  huge += "5\r\n6\r\n";
  test::WriteAll(dir / "Placements/h.txt", std::vector<uint8_t>(huge.begin(), huge.end()));
  // The second line is not read either, so y is also 0.
  EXPECT_EQ(ReadPlacement(dir / "h.png"), (TPoint{0, 0}));
}

TEST(Placement, FailuresAreSaid) {
  TempDir dir;
  std::string error;
  // The folder does not exist.
  EXPECT_FALSE(WritePlacement(dir / "Placements/none.txt", {1, 2}, &error));
  EXPECT_NE(error.find("none.txt"), std::string::npos) << error;
  // A failed write leaves no file.
  EXPECT_FALSE(FileExists(dir / "Placements/none.txt"));
}

TEST(ImageFolder, CollectsImportableFiles) {
  TempDir dir;
  // Seven files, of which only names ending in .bmp, .png or .tga in any case are wanted,
  // including the hidden .f.BMP.
  for (const char* name : {"a.bmp", "B.PNG", "c.tga", "d.jpg", ".f.BMP", "g.png.txt", "h"}) {
    test::WriteAll(dir / name, {1});
  }
  // A folder with an image name must be skipped.
  ASSERT_TRUE(test::MakeFolder(dir / "e.png"));
  // A pipe is no picture; Windows folders hold no pipes, so there is none.
  const bool pipe = test::MakeFifo(dir / "pipe.png");
  // Links where the system lets this user make them (Windows: Developer
  // Mode or an administrator).
  const bool links = test::MakeSymlink(dir / "a.bmp", dir / "link.tga");
  if (links) {
    // A link to a missing file is skipped, while link.tga, which points to a.bmp, is kept.
    ASSERT_TRUE(test::MakeSymlink(dir / "gone", dir / "dangling.png"));
  }

  // The list is appended to, not replaced.
  std::vector<std::string> list = {"kept"};
  int calls = 0;
  // The folder without its trailing delimiter works the same.
  EXPECT_TRUE(CollectImageFiles(dir.Path(), list, [&] { ++calls; }));
  // Scan order is not fixed, so everything after "kept" is sorted before comparing.
  std::sort(list.begin() + 1, list.end());
  std::vector<std::string> expected{"kept", dir / ".f.BMP", dir / "B.PNG", dir / "a.bmp",
                                    dir / "c.tga"};
  if (links)
    expected.push_back(dir / "link.tga");
  EXPECT_EQ(list, expected);
  // 8 is the seven files plus the folder, and the pipe and each of the two links add one.
  EXPECT_GE(calls, 8 + pipe + 2 * links);  // every entry, accepted or not

  std::vector<std::string> none;
  // A missing folder is not an error: the call returns true and adds nothing.
  EXPECT_TRUE(CollectImageFiles(dir / "missing/", none));
  EXPECT_TRUE(none.empty());
}

TEST(ImageFolder, ImportableExtensions) {
  for (const char* yes : {"a.bmp", "A.BMP", "x.Png", "y.tGA", "/p.q/r.png"}) {
    EXPECT_TRUE(HasImportableExtension(yes)) << yes;
  }
  // No dot, an empty extension, a trailing second extension and a dot only in a folder name all
  // fail.
  for (const char* no : {"a.jpg", "a.png.bak", "png", "a.", "/x.png/y"}) {
    EXPECT_FALSE(HasImportableExtension(no)) << no;
  }
}

}  // namespace
}  // namespace qv
