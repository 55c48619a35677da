// The editor's history of edits: every edit of every kind taken back to the
// very bytes the files held before it and made again to the bytes it wrote,
// several levels deep; layouts a save would not write given back exactly;
// refusal when another program changed the files; the byte budget.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "KestrovelFixture.h"
#include "OpsFixtures.h"
#include "SafetyFixtures.h"
#include "imageio/ImageFormat.h"
#include "imagelib/LibraryKind.h"
#include "ops/BatchImport.h"
#include "ops/CropEntries.h"
#include "ops/DeleteRange.h"
#include "ops/EditHistory.h"
#include "ops/RepairLibrary.h"
#include "util/ByteIO.h"
#include "util/Platform.h"
#include "util/TextUtils.h"

namespace qv {
namespace {

using test::TempDir;
using Bytes = std::vector<uint8_t>;
// A library's files (data file first) as they lie on disk; nothing for a
// file that does not exist.
using TFiles = std::vector<std::optional<Bytes>>;

TFiles FilesOf(const std::vector<std::string>& names) {
  TFiles files;
  for (const std::string& name : names) {
    if (FileExists(name))
      files.push_back(test::ReadAll(name));
    else
      files.emplace_back();
  }
  return files;
}

// A sprite with a blank border of `margin` pixels (so "优化" has something
// to remove) around pixels that are never 0.
TDIB MarginSprite(int w, int h, int bits, int seed, int margin) {
  const TDIB inner = test::PatternSprite(w, h, bits, seed, {.Opaque = true});
  TDIB dib(w + 2 * margin, h + 2 * margin, bits);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x)
      dib.SetRawAt(x + margin, y + margin, inner.RawAt(x, y));
  }
  return dib;
}

TDIB Opacity(int w, int h, int seed) {
  TDIB alpha(w, h, 8);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x)
      alpha.SetRawAt(x, y, static_cast<uint32_t>(x / 2 * 40 + y * 7 + seed) % 256);
  }
  return alpha;
}

// Seven entries of several sizes, every other one with a blank border; for
// the kinds whose entries carry their own format, some compressed, one with
// an alpha plane and one too small to keep (an empty entry).
void AddSprites(TGameImages& library, int bits) {
  const bool perEntry = library.ImageType() != TImageType::t_Wil;
  library.BeginUpdate(-1);
  for (int i = 0; i < 7; ++i) {
    const int margin = i % 2 == 0 ? 2 : 0;
    TDIB dib = perEntry && i == 5 ? MarginSprite(2, 2, bits, i, 0)
                                  : MarginSprite(8 + i, 6, bits, i, margin);
    std::optional<TDIB> alpha;
    if (perEntry && i == 4 && bits >= 16)
      alpha = Opacity(dib.Width(), dib.Height(), i);
    library.Add(dib, i, -i, perEntry && i % 3 == 0, alpha ? &*alpha : nullptr);
  }
  library.EndUpdate();
}

std::string MakeWithSprites(const std::string& path, TImageType type, int bits) {
  auto creator = CreateLibraryObject(path, type);
  EXPECT_TRUE(creator && creator->CreateFile(bits, "kestrovel")) << path;
  creator.reset();
  auto library = test::OpenLibrary(path, type);
  EXPECT_TRUE(library) << path;
  if (library)
    AddSprites(*library, bits);
  return path;
}

// A Pak file in the older layout (entries first, then the index), made
// empty from the format and filled by the library.
std::string MakeLegacyPak(const std::string& path) {
  test::TPak pak;
  pak.Flavour = 0;
  pak.Legacy = true;
  pak.BitCount = 16;
  pak.CheckText = "ZQ7XV";
  test::WriteFile(path, test::Build(pak));
  auto library = test::OpenLibrary(path, TImageType::t_Kestrovel);
  EXPECT_TRUE(library) << path;
  if (library)
    AddSprites(*library, 16);
  return path;
}

// A Wis library of n raw 8-bit entries (entry i at offset (i, -i)).
std::string MakeWis(const std::string& path, int n) {
  Bytes file(512, 0);
  Bytes index;
  for (int i = 0; i < n; ++i) {
    const int w = 8, h = 6;
    const size_t at = file.size();
    file.resize(at + 12 + w * h, static_cast<uint8_t>(i + 1));
    std::fill(file.begin() + static_cast<ptrdiff_t>(at),
              file.begin() + static_cast<ptrdiff_t>(at) + 12, 0);
    PutI16(file.data() + at + 4, w);
    PutI16(file.data() + at + 6, h);
    PutI16(file.data() + at + 8, i);
    PutI16(file.data() + at + 10, -i);
    index.resize(index.size() + 12, 0);
    PutI32(index.data() + index.size() - 12, static_cast<int32_t>(at));
    PutI32(index.data() + index.size() - 8, w * h);
  }
  file.insert(file.end(), index.begin(), index.end());
  test::WriteAll(path, file);
  return path;
}

// Files another program might have written: the same entries, laid out
// differently from what a save writes.
void ForeignIndexTitle(const std::string& indexPath) {
  Bytes index = test::ReadAll(indexPath);
  const char title[] = "Another Sprite Tool Inc.";
  std::copy(title, title + sizeof title - 1, index.begin() + 1);
  index[0] = sizeof title - 1;
  test::WriteAll(indexPath, index);
}

// Four bytes of something else after every entry of a Wil library.
void WilWithGaps(const std::string& path, const std::string& indexPath) {
  const Bytes data = test::ReadAll(path);
  Bytes index = test::ReadAll(indexPath);
  const int32_t count = GetI32(index.data() + 44);
  const int headerSize = GetI32(data.data() + 56) == 0 ? 48 : 52;
  Bytes out(data.begin(), data.begin() + GetI32(index.data() + headerSize));
  for (int32_t i = 0; i < count; ++i) {
    const int32_t at = GetI32(index.data() + headerSize + 4 * i);
    const int32_t end = i + 1 < count ? GetI32(index.data() + headerSize + 4 * (i + 1))
                                      : static_cast<int32_t>(data.size());
    PutI32(index.data() + headerSize + 4 * i, static_cast<int32_t>(out.size()));
    out.insert(out.end(), data.begin() + at, data.begin() + end);
    out.insert(out.end(), {0xDE, 0xAD, 0xBE, 0xEF});
  }
  test::WriteAll(path, out);
  test::WriteAll(indexPath, index);
}

// A Wil library whose blank entry was stored with its pixel row (as a blank
// range is saved): read back, it is a blank header, which a save writes
// without the row.
void WilWithStoredBlankRow(const std::string& path) {
  auto library = test::OpenLibrary(path, TImageType::t_Wil);
  ASSERT_TRUE(library);
  ASSERT_TRUE(library->Fill(1, 1, {}));
}

struct TKindCase {
  const char* Name;
  TImageType Type;
  // Makes the library in a folder; returns its path.
  std::function<std::string(const TempDir&)> Make;
};

const std::vector<TKindCase>& Kinds() {
  static const std::vector<TKindCase> kinds = {
      {"Wil8", TImageType::t_Wil,
       [](const TempDir& d) { return MakeWithSprites(d / "a.wil", TImageType::t_Wil, 8); }},
      {"Wil16Version2", TImageType::t_Wil,
       [](const TempDir& d) {
         const std::string path = MakeWithSprites(d / "a.wil", TImageType::t_Wil, 16);
         test::ToWilVersion2(path, d / "a.WIX");
         return path;
       }},
      {"Wil24ForeignTitle", TImageType::t_Wil,
       [](const TempDir& d) {
         const std::string path = MakeWithSprites(d / "a.wil", TImageType::t_Wil, 24);
         ForeignIndexTitle(d / "a.WIX");
         return path;
       }},
      {"Wil16WithGaps", TImageType::t_Wil,
       [](const TempDir& d) {
         const std::string path = MakeWithSprites(d / "a.wil", TImageType::t_Wil, 16);
         WilWithGaps(path, d / "a.WIX");
         return path;
       }},
      {"Wil32StoredBlankRow", TImageType::t_Wil,
       [](const TempDir& d) {
         const std::string path = MakeWithSprites(d / "a.wil", TImageType::t_Wil, 32);
         WilWithStoredBlankRow(path);
         return path;
       }},
      {"Wzl", TImageType::t_Wzl,
       [](const TempDir& d) { return MakeWithSprites(d / "a.wzl", TImageType::t_Wzl, 16); }},
      {"WzlForeignTitle", TImageType::t_Wzl,
       [](const TempDir& d) {
         const std::string path = MakeWithSprites(d / "a.wzl", TImageType::t_Wzl, 24);
         ForeignIndexTitle(path);  // the data file's title area
         return path;
       }},
      {"Pak", TImageType::t_Kestrovel,
       [](const TempDir& d) { return MakeWithSprites(d / "a.Pak", TImageType::t_Kestrovel, 32); }},
      {"PakLegacy", TImageType::t_Kestrovel,
       [](const TempDir& d) { return MakeLegacyPak(d / "a.Pak"); }},
      {"Wis", TImageType::t_Wis, [](const TempDir& d) { return MakeWis(d / "a.wis", 6); }},
  };
  return kinds;
}

// What an action needs besides the library: a folder of pictures to import.
struct TActionContext {
  std::string Pictures;
};

void ImportOne(TGameImages& library, int mode) {
  TDIB dib = MarginSprite(9, 7, library.BitCount(), 40 + mode, 1);
  if (mode == 2) {
    library.BeginUpdate(-1);
    EXPECT_TRUE(library.Add(dib, 5, 6, true, nullptr));
  } else {
    library.BeginUpdate(2);
    EXPECT_TRUE(mode == 0 ? library.Replace(-1, dib, 5, 6, true, nullptr)
                          : library.Insert(-1, dib, 5, 6, true, nullptr));
  }
  library.EndUpdate();
}

void ImportMany(TGameImages& library, const TActionContext& context, TImportContent content,
                TImportMode mode) {
  TImportParams params;
  params.Content = content;
  params.Mode = mode;
  params.Folder = context.Pictures;
  params.Start = content == TImportContent::Blank ? 2 : 1;
  params.Stop = 3;
  params.Count = 2;  // blank entries
  params.OffsetsFromPlacement = false;
  params.OffsetText = "3,4";
  params.Compress = true;
  const TImportResult result = RunBatchImport(library, params, {});
  EXPECT_TRUE(result.Ok()) << result.Summary();
}

void Delete(TGameImages& library, bool blank) {
  int select = 0;
  const TDeleteResult result = DeleteRange(library, {1, 2, blank}, select, {});
  EXPECT_TRUE(result.Ok) << result.Error;
}

struct TAction {
  const char* Name;
  bool ForWis;  // the one change a Wis library takes
  std::function<void(TGameImages&, const TActionContext&)> Run;
};

const std::vector<TAction>& Actions() {
  using C = TImportContent;
  using M = TImportMode;
  static const std::vector<TAction> actions = {
      {"ImportReplace", false, [](TGameImages& l, const TActionContext&) { ImportOne(l, 0); }},
      {"ImportInsert", false, [](TGameImages& l, const TActionContext&) { ImportOne(l, 1); }},
      {"ImportAppend", false, [](TGameImages& l, const TActionContext&) { ImportOne(l, 2); }},
      {"BatchAppend", false,
       [](TGameImages& l, const TActionContext& c) { ImportMany(l, c, C::Images, M::Append); }},
      {"BatchInsert", false,
       [](TGameImages& l, const TActionContext& c) { ImportMany(l, c, C::Images, M::Insert); }},
      {"BatchOverwrite", false,
       [](TGameImages& l, const TActionContext& c) { ImportMany(l, c, C::Images, M::Overwrite); }},
      {"BatchBlankAppend", false,
       [](TGameImages& l, const TActionContext& c) { ImportMany(l, c, C::Blank, M::Append); }},
      {"BatchBlankInsert", false,
       [](TGameImages& l, const TActionContext& c) { ImportMany(l, c, C::Blank, M::Insert); }},
      {"Delete", false, [](TGameImages& l, const TActionContext&) { Delete(l, false); }},
      {"BlankRange", false, [](TGameImages& l, const TActionContext&) { Delete(l, true); }},
      {"Offset", true,
       [](TGameImages& l, const TActionContext&) {
         l.SetPoint(3, {-7, 300});
         EXPECT_EQ(l.GetPoint(3), (TPoint{-7, 300}));
       }},
      {"CropOne", false,
       [](TGameImages& l, const TActionContext&) { EXPECT_TRUE(CropEntry(l, 2).Ok()); }},
      {"CropAll", false,
       [](TGameImages& l, const TActionContext&) { EXPECT_TRUE(CropAllEntries(l, {}).Ok()); }},
  };
  return actions;
}

struct TCase {
  size_t Kind;
  size_t Action;
  bool First;  // the action is the first edit after opening, else it follows another
};

std::vector<TCase> Cases() {
  std::vector<TCase> cases;
  for (size_t k = 0; k < Kinds().size(); ++k) {
    for (size_t a = 0; a < Actions().size(); ++a) {
      if (Kinds()[k].Type == TImageType::t_Wis && !Actions()[a].ForWis)
        continue;
      for (const bool first : {true, false})
        cases.push_back({k, a, first});
    }
  }
  return cases;
}

std::string CaseName(const ::testing::TestParamInfo<TCase>& info) {
  return std::string(Kinds()[info.param.Kind].Name) + "_" + Actions()[info.param.Action].Name +
         (info.param.First ? "_First" : "_Second");
}

// The edit another action is compared with: a second offset change (the one
// edit every kind takes) on another entry.
void OtherEdit(TGameImages& library) {
  library.SetPoint(0, {11, -12});
}

class EditHistoryTable : public ::testing::TestWithParam<TCase> {};

TEST_P(EditHistoryTable, UndoGivesBackTheFilesAndRedoTheEdit) {
  const TKindCase& kind = Kinds()[GetParam().Kind];
  const TAction& action = Actions()[GetParam().Action];
  TempDir dir;
  const std::string path = kind.Make(dir);
  TActionContext context{dir / "pictures"};
  std::filesystem::create_directory(context.Pictures);
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(SaveImageFile(context.Pictures + "/p" + std::to_string(i) + ".png",
                              MarginSprite(10 + i, 5, 24, 70 + i, 1), TImageFormat::ifAuto));
  }
  auto library = test::OpenLibrary(path, kind.Type);
  ASSERT_TRUE(library);
  ASSERT_EQ(library->ReadOnlyReason(), "");
  const std::vector<std::string> names = library->LibraryFileNames();
  TEditHistory history;

  // States: [0] as opened, then after each recorded edit.
  std::vector<TFiles> states{FilesOf(names)};
  std::vector<std::vector<std::string>> shown{test::Describe(*library)};
  const auto record = [&](const char* name, const std::function<void()>& edit) {
    history.Record(*library, name, edit);
    states.push_back(FilesOf(names));
    shown.push_back(test::Describe(*library));
    ASSERT_NE(states.back(), states[states.size() - 2]) << name << " changed nothing";
  };
  if (!GetParam().First)
    record("坐标", [&] { OtherEdit(*library); });
  record(action.Name, [&] { action.Run(*library, context); });
  ASSERT_EQ(history.UndoSteps(), states.size() - 1);
  EXPECT_EQ(history.UndoName(), action.Name);

  // Back to the start, and forward again, comparing every level.
  for (size_t level = states.size() - 1; level > 0; --level) {
    const THistoryResult undone = history.Undo(*library);
    ASSERT_TRUE(undone.Ok()) << level << ": " << undone.Error;
    EXPECT_EQ(FilesOf(names), states[level - 1]) << "after undo to level " << level - 1;
    EXPECT_EQ(test::Describe(*library), shown[level - 1]);
  }
  EXPECT_FALSE(history.CanUndo());
  for (size_t level = 1; level < states.size(); ++level) {
    const THistoryResult redone = history.Redo(*library);
    ASSERT_TRUE(redone.Ok()) << level << ": " << redone.Error;
    EXPECT_EQ(FilesOf(names), states[level]) << "after redo to level " << level;
    EXPECT_EQ(test::Describe(*library), shown[level]);
  }
  EXPECT_FALSE(history.CanRedo());

  // Undo once more, then a new edit: nothing is left to redo, and the new
  // edit is taken back to the state it started from.
  ASSERT_TRUE(history.Undo(*library).Ok());
  EXPECT_EQ(FilesOf(names), states[states.size() - 2]);
  ASSERT_TRUE(history.CanRedo());
  history.Record(*library, "坐标", [&] { library->SetPoint(1, {21, 22}); });
  EXPECT_FALSE(history.CanRedo());
  ASSERT_TRUE(history.Undo(*library).Ok());
  EXPECT_EQ(FilesOf(names), states[states.size() - 2]);
  EXPECT_TRUE(test::Leftovers(dir.Path()).empty());
}

INSTANTIATE_TEST_SUITE_P(KindsAndActions, EditHistoryTable, ::testing::ValuesIn(Cases()), CaseName);

// A repair rebuilds the index of a damaged library; taking it back gives
// the damaged files again (the backup of the old index stays), and making
// it again the repaired ones.
TEST(EditHistory, RepairIsTakenBackToTheDamagedFiles) {
  struct TRepairCase {
    const char* Name;
    TImageType Type;
    const char* File;
    const char* Index;
    bool DropIndex;  // no index at all rather than one cut short
  };
  const TRepairCase cases[] = {
      {"wil, index cut short", TImageType::t_Wil, "a.wil", "a.WIX", false},
      {"wil, index missing", TImageType::t_Wil, "a.wil", "a.WIX", true},
      {"wzl, index cut short", TImageType::t_Wzl, "a.wzl", "a.wzx", false},
  };
  for (const TRepairCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TempDir dir;
    const std::string path = MakeWithSprites(dir / c.File, c.Type, 16);
    const std::string index = dir / c.Index;
    if (c.DropIndex) {
      std::filesystem::remove(index);
    } else {
      Bytes bytes = test::ReadAll(index);
      bytes.resize(bytes.size() - 8);
      test::WriteAll(index, bytes);
    }
    auto library = test::OpenLibrary(path, c.Type);
    ASSERT_TRUE(library);
    ASSERT_NE(library->DamageReason(), "");
    const std::vector<std::string> names = {path, index};
    const TFiles damaged = FilesOf(names);
    TEditHistory history;
    history.Record(
        *library, "修复", [&] { EXPECT_TRUE(RepairLibrary(*library).Ok); },
        TEditHistory::TKind::Repair);
    ASSERT_EQ(library->DamageReason(), "");
    const TFiles repaired = FilesOf(names);
    ASSERT_NE(repaired, damaged);

    ASSERT_TRUE(history.Undo(*library).Ok());
    EXPECT_EQ(FilesOf(names), damaged);
    EXPECT_NE(library->DamageReason(), "");
    ASSERT_TRUE(history.Redo(*library).Ok());
    EXPECT_EQ(FilesOf(names), repaired);
    EXPECT_EQ(library->DamageReason(), "");
    EXPECT_TRUE(test::Leftovers(dir.Path()).empty());
  }
}

// Another program changes the files after an edit: undo and redo write
// nothing, say why, and the library shows the files as they now are.
TEST(EditHistory, UndoAfterAnOutsideChangeRefusesAndLeavesTheFiles) {
  struct TOutside {
    const char* Name;
    std::function<void(const std::string& path)> Change;
  };
  const TOutside changes[] = {
      {"rewritten in place",
       [](const std::string& path) {
         Bytes bytes = test::ReadAll(path);
         bytes.back() ^= 0xFF;
         test::WriteAll(path, bytes);
       }},
      {"replaced by another library",
       [](const std::string& path) {
         // Renamed over the files the library holds open, as a program
         // that saves safely does (Windows too lets that happen).
         const std::string folder = ExtractFilePath(path);
         ASSERT_TRUE(test::MakeFolder(folder + "other"));
         const std::string other = folder + "other/a.wil";
         ASSERT_TRUE(test::MakeLibrary(other, TImageType::t_Wil, 16, test::Sprites(2)));
         ASSERT_TRUE(platform::RenameOver(other, path));
         ASSERT_TRUE(platform::RenameOver(folder + "other/a.WIX", folder + "a.WIX"));
       }},
  };
  for (const bool redo : {false, true}) {
    for (const TOutside& change : changes) {
      SCOPED_TRACE(std::string(change.Name) + (redo ? ", redo" : ", undo"));
      TempDir dir;
      const std::string path = MakeWithSprites(dir / "a.wil", TImageType::t_Wil, 16);
      auto library = test::OpenLibrary(path, TImageType::t_Wil);
      ASSERT_TRUE(library);
      TEditHistory history;
      history.Record(*library, "删除", [&] { Delete(*library, false); });
      if (redo) {
        ASSERT_TRUE(history.Undo(*library).Ok());
      }
      change.Change(path);
      const std::vector<std::string> names = library->LibraryFileNames();
      const TFiles outside = FilesOf(names);

      const THistoryResult result = redo ? history.Redo(*library) : history.Undo(*library);
      EXPECT_EQ(result.State, THistoryResult::TState::ChangedOutside);
      EXPECT_STREQ(result.Message(), redo ? kRedoChangedOutside : kUndoChangedOutside);
      EXPECT_EQ(FilesOf(names), outside);
      EXPECT_FALSE(history.CanUndo());
      EXPECT_FALSE(history.CanRedo());
      // The library was read again: it shows what the other program wrote.
      auto fresh = test::OpenLibrary(path, TImageType::t_Wil);
      ASSERT_TRUE(fresh);
      EXPECT_EQ(test::Describe(*library), test::Describe(*fresh));
    }
  }
}

// The history keeps at most its budget of bytes nobody else holds: the
// oldest steps go, what is left still undoes exactly, and an edit larger
// than the budget by itself stays as one that cannot be taken back.
TEST(EditHistory, BudgetDropsTheOldestStepsFirst) {
  TempDir dir;
  const std::string path = dir / "big.wil";
  auto library = test::MakeLibrary(path, TImageType::t_Wil, 32,
                                   std::vector<test::TSpriteShape>(6, {64, 64, 0, 0}));
  ASSERT_TRUE(library);
  const int64_t entryBytes = 8 + 64 * 64 * 4;
  TEditHistory history(entryBytes * 5 / 2);  // two replaced entries and a bit
  const std::vector<std::string> names = library->LibraryFileNames();
  std::vector<TFiles> states{FilesOf(names)};
  for (int i = 0; i < 4; ++i) {
    history.Record(*library, "导入", [&] {
      TDIB dib = test::PatternSprite(64, 64, 32, 100 + i, {.Opaque = true});
      library->BeginUpdate(i);
      EXPECT_TRUE(library->Replace(-1, dib, 0, 0, false, nullptr));
      library->EndUpdate();
    });
    states.push_back(FilesOf(names));
    EXPECT_LE(history.HeldBytes(), history.Budget());
  }
  ASSERT_EQ(history.UndoSteps(), 2u);
  ASSERT_TRUE(history.Undo(*library).Ok());
  EXPECT_EQ(FilesOf(names), states[3]);
  ASSERT_TRUE(history.Undo(*library).Ok());
  EXPECT_EQ(FilesOf(names), states[2]);
  EXPECT_FALSE(history.CanUndo());
  // The redo side counts too: the entries taken out by undo are kept for it.
  EXPECT_LE(history.HeldBytes(), history.Budget());
  ASSERT_TRUE(history.Redo(*library).Ok());
  ASSERT_TRUE(history.Redo(*library).Ok());
  EXPECT_EQ(FilesOf(names), states[4]);

  // Deleting five entries needs more than the budget.
  history.Record(*library, "删除", [&] {
    int select = 0;
    EXPECT_TRUE(DeleteRange(*library, {0, 4, false}, select, {}).Ok);
  });
  const TFiles afterDelete = FilesOf(names);
  ASSERT_EQ(history.UndoSteps(), 1u);
  EXPECT_EQ(history.UndoName(), "删除");
  const THistoryResult refused = history.Undo(*library);
  EXPECT_EQ(refused.State, THistoryResult::TState::NotKept);
  EXPECT_STREQ(refused.Message(), kUndoNotKept);
  EXPECT_NE(refused.Error.find("budget"), std::string::npos) << refused.Error;
  EXPECT_EQ(FilesOf(names), afterDelete);
  EXPECT_LE(history.HeldBytes(), history.Budget());
}

// The first edit of a library another program laid out differently keeps
// what a save cannot give back: here, with gaps between all entries, the
// whole data file, which counts in the budget.
TEST(EditHistory, ForeignLayoutKeepsItsFilesWithinTheBudget) {
  for (const bool fits : {true, false}) {
    SCOPED_TRACE(fits ? "within the budget" : "beyond the budget");
    TempDir dir;
    const std::string path = dir / "a.wil";
    ASSERT_TRUE(test::MakeLibrary(path, TImageType::t_Wil, 16,
                                  std::vector<test::TSpriteShape>(30, {64, 64, 1, 2})));
    WilWithGaps(path, dir / "a.WIX");
    const int64_t dataBytes = FileSizeOf(path);
    auto library = test::OpenLibrary(path, TImageType::t_Wil);
    ASSERT_TRUE(library);
    const std::vector<std::string> names = library->LibraryFileNames();
    const TFiles before = FilesOf(names);
    TEditHistory history(fits ? TEditHistory::kDefaultBudget : dataBytes / 2);
    history.Record(*library, "删除", [&] { Delete(*library, false); });
    const TFiles after = FilesOf(names);
    ASSERT_NE(after, before);
    const THistoryResult result = history.Undo(*library);
    if (fits) {
      EXPECT_TRUE(result.Ok()) << result.Error;
      EXPECT_EQ(FilesOf(names), before);
      EXPECT_TRUE(history.Redo(*library).Ok());
      EXPECT_EQ(FilesOf(names), after);
      EXPECT_GE(history.HeldBytes(), dataBytes);
    } else {
      EXPECT_EQ(result.State, THistoryResult::TState::NotKept);
      EXPECT_NE(result.Error.find("budget"), std::string::npos) << result.Error;
      EXPECT_EQ(FilesOf(names), after);
      EXPECT_LE(history.HeldBytes(), history.Budget());
    }
  }
}

// An empty library may have no index yet (its first save makes one): the
// first edit taken back leaves none again.
TEST(EditHistory, IndexMadeByTheFirstSaveGoesAgainOnUndo) {
  for (const TImageType type : {TImageType::t_Wil, TImageType::t_Wzl}) {
    SCOPED_TRACE(ImageTypeName(type));
    TempDir dir;
    const std::string path = dir / (type == TImageType::t_Wil ? "e.wil" : "e.wzl");
    const std::string index = dir / (type == TImageType::t_Wil ? "e.WIX" : "e.wzx");
    auto creator = CreateLibraryObject(path, type);
    ASSERT_TRUE(creator->CreateFile(16, ""));
    creator.reset();
    std::filesystem::remove(index);
    auto library = test::OpenLibrary(path, type);
    ASSERT_TRUE(library);
    ASSERT_EQ(library->ReadOnlyReason(), "");
    const Bytes data = test::ReadAll(path);
    TEditHistory history;
    // The index is found in any letter case.
    const auto hasIndex = [&] { return !FindFileIgnoreCase(index).empty(); };
    history.Record(*library, "导入", [&] { ImportOne(*library, 2); });
    ASSERT_TRUE(hasIndex());
    ASSERT_TRUE(history.Undo(*library).Ok());
    EXPECT_FALSE(hasIndex());
    EXPECT_EQ(test::ReadAll(path), data);
    EXPECT_EQ(library->ImageCount(), 0);
    ASSERT_TRUE(history.Redo(*library).Ok());
    EXPECT_TRUE(hasIndex());
    EXPECT_EQ(library->ImageCount(), 1);
  }
}

// A stopped run reads the untouched files again; the steps before it still
// hold when the entries read write the files back exactly, and are dropped
// when they do not (a blank entry stored with its pixel row reads back
// without it).
TEST(EditHistory, StoppedRunKeepsTheHistoryWhenItStillFits) {
  for (const bool storedBlankRow : {false, true}) {
    SCOPED_TRACE(storedBlankRow ? "blank entry with its row" : "plain library");
    TempDir dir;
    const std::string path = MakeWithSprites(dir / "a.wil", TImageType::t_Wil, 16);
    auto library = test::OpenLibrary(path, TImageType::t_Wil);
    ASSERT_TRUE(library);
    TEditHistory history;
    if (storedBlankRow)
      history.Record(*library, "删除", [&] { Delete(*library, true); });
    history.Record(*library, "坐标", [&] { OtherEdit(*library); });
    const std::vector<std::string> names = library->LibraryFileNames();
    const TFiles before = FilesOf(names);
    history.Record(*library, "优化所有", [&] {
      TCancelToken stop;
      stop.Cancel();
      EXPECT_TRUE(CropAllEntries(*library, {}, &stop).Cancelled);
    });
    EXPECT_EQ(FilesOf(names), before);
    if (storedBlankRow) {
      EXPECT_FALSE(history.CanUndo());
      continue;
    }
    ASSERT_EQ(history.UndoSteps(), 1u);
    ASSERT_TRUE(history.Undo(*library).Ok());
    EXPECT_EQ(library->GetPoint(0), (TPoint{0, 0}));
  }
}

}  // namespace
}  // namespace qv
