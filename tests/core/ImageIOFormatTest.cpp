/*
 * Tests how a file name and an explicit format choose the codec. GetImageFormat looks only at the
 * final path component's last extension, ignoring case, and maps anything other than PNG or TGA to
 * BMP. LoadImageFile and SaveImageFile follow that choice under ifAuto and otherwise obey the
 * format given. The last test requires each codec to fail the same way: false, an error naming the
 * file, and no file left behind.
 */
#include <gtest/gtest.h>

#include "PngFixture.h"
#include "imageio/Bmp.h"
#include "imageio/ImageFormat.h"
#include "util/FileUtils.h"

namespace qv {
namespace {

using test::PatternSprite;
using test::TempDir;

TEST(GetImageFormat, ByExtension) {
  struct Case {
    const char* name;
    TImageFormat format;
  } cases[] = {
      {"SPRITE.TGA", TImageFormat::ifTGA},    {"a.Tga", TImageFormat::ifTGA},
      {"/x/y.png", TImageFormat::ifPNG},      {"b.PnG", TImageFormat::ifPNG},
      {"a.tga.bak", TImageFormat::ifBMP},     {"a.jpg", TImageFormat::ifBMP},
      {"a.bmp", TImageFormat::ifBMP},         {"noext", TImageFormat::ifBMP},
      {"/dir.png/file", TImageFormat::ifBMP}, {"/d/.png", TImageFormat::ifPNG},
  };
  // Only the last extension counts, so "a.tga.bak" is BMP. Only the last component is searched, so
  // "/dir.png/file" is BMP. A name that is just ".png" still counts as PNG.
  for (const auto& c : cases)
    EXPECT_EQ(GetImageFormat(c.name), c.format) << c.name;
}

TEST(ImageFile, LoadAndSaveDispatchByFormat) {
  TempDir dir;
  const TDIB picture = PatternSprite(6, 4, 24);
  // "a.PNG" repeats "a.png" in capitals, so dispatch must not depend on case.
  for (const char* name : {"a.png", "a.bmp", "a.tga", "a.PNG"}) {
    const std::string path = dir / name;
    ASSERT_TRUE(SaveImageFile(path, picture, TImageFormat::ifAuto)) << name;
    TDIB loaded;
    ASSERT_TRUE(LoadImageFile(path, loaded, TImageFormat::ifAuto)) << name;
    EXPECT_TRUE(loaded == picture) << name;
  }
  // The format given wins over the name: a BMP called .png.
  ASSERT_TRUE(SaveImageFile(dir / "really-bmp.png", picture, TImageFormat::ifBMP));
  EXPECT_EQ(test::ReadAll(dir / "really-bmp.png")[0], 'B');
  TDIB loaded;
  // Under ifAuto the .png name sends the BMP bytes to the PNG reader, which refuses them; naming
  // ifBMP reads them.
  EXPECT_FALSE(LoadImageFile(dir / "really-bmp.png", loaded, TImageFormat::ifAuto));
  EXPECT_TRUE(LoadImageFile(dir / "really-bmp.png", loaded, TImageFormat::ifBMP));

  // A .jpg is read as a BMP: it loads when it is one.
  ASSERT_TRUE(SaveBMP(dir / "photo.jpg", picture));
  EXPECT_TRUE(LoadImageFile(dir / "photo.jpg", loaded, TImageFormat::ifAuto));
  test::WriteAll(dir / "real.jpg", {0xFF, 0xD8, 0xFF, 0xE0});
  // These four bytes are a JPEG start. A .jpg name is routed to the BMP reader, which refuses
  // them.
  EXPECT_FALSE(LoadImageFile(dir / "real.jpg", loaded, TImageFormat::ifAuto));
}

TEST(ImageFile, FailuresByFormat) {
  TempDir dir;
  const TDIB picture = PatternSprite(2, 2, 24);
  // A number that names none of the formats used here must make both saving and loading fail, with
  // a reason given.
  const auto bogus = static_cast<TImageFormat>(7);
  EXPECT_FALSE(SaveImageFile(dir / "a.png", picture, bogus));
  TDIB loaded;
  std::string error;
  EXPECT_FALSE(LoadImageFile(dir / "a.png", loaded, bogus, &error));
  EXPECT_FALSE(error.empty());
}

// Every codec reports a failure the same way: false, the reason naming the
// file, nothing thrown and nothing left behind.
TEST(ImageFiles, EveryFormatReportsFailuresTheSameWay) {
  TempDir dir;
  // A folder named like a PNG, so the load loop also tries a path that exists but is not a file.
  ForceDirectories(dir / "folder.png");
  const TDIB picture = PatternSprite(4, 3, 24);
  struct Case {
    const char* Ext;
    TDIB Unencodable;  // a picture the format cannot hold
  };
  // An empty TDIB cannot be written as PNG or BMP, and TGA refuses an 8-bit picture.
  const Case cases[] = {{".png", TDIB()}, {".bmp", TDIB()}, {".tga", PatternSprite(4, 3, 8)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Ext);
    const std::string ext = c.Ext;
    const TImageFormat format = GetImageFormat("x" + ext);
    const std::pair<std::string, const TDIB*> saves[] = {
        {dir / ("missing/x" + ext), &picture},   // no such folder
        {dir / ("odd" + ext), &c.Unencodable}};  // a picture the format cannot hold
    for (const auto& [name, what] : saves) {
      std::string error;
      EXPECT_FALSE(SaveImageFile(name, *what, format, kPngSaveLevel, &error)) << name;
      // The error must contain the full path, not only a reason.
      EXPECT_NE(error.find(name), std::string::npos) << error;
      EXPECT_FALSE(FileExists(name)) << name;
    }
    // dir/folder.png is tried under every format, TGA and BMP included.
    for (const std::string& name : {dir / ("none" + ext), dir / "folder.png"}) {
      TDIB loaded;
      std::string error;
      EXPECT_FALSE(LoadImageFile(name, loaded, format, &error)) << name;
      EXPECT_NE(error.find(name), std::string::npos) << error;
    }
  }
}

}  // namespace
}  // namespace qv
