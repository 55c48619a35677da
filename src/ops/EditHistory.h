#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "imagelib/GameImages.h"
#include "ops/TextMark.h"
#include "util/FileContent.h"
#include "util/FileIdentity.h"

namespace qv {

inline constexpr char kUndoChangedOutside[] =
    QV_TRANSLATE_NOOP("ResultTexts", "资源文件已被其他程序修改，不能撤销 ！！！");
inline constexpr char kRedoChangedOutside[] =
    QV_TRANSLATE_NOOP("ResultTexts", "资源文件已被其他程序修改，不能重做 ！！！");
inline constexpr char kUndoNotKept[] = QV_TRANSLATE_NOOP("ResultTexts", "此操作不能撤销 ！！！");
inline constexpr char kRedoNotKept[] = QV_TRANSLATE_NOOP("ResultTexts", "此操作不能重做 ！！！");
inline constexpr char kUndoFailed[] = QV_TRANSLATE_NOOP("ResultTexts", "撤销失败 ！！！");
inline constexpr char kRedoFailed[] = QV_TRANSLATE_NOOP("ResultTexts", "重做失败 ！！！");

// What an undo or a redo did.
struct THistoryResult {
  enum class TState {
    Done,
    Nothing,         // there was nothing to take back or do again
    ChangedOutside,  // the files were changed by someone else: nothing was written
    NotKept,         // the history cannot give this edit back (Error says why)
    Failed,          // writing failed; the files are as they were
  };
  TState State = TState::Nothing;
  bool Redo = false;
  std::string Name;   // the action taken back or done again
  std::string Error;  // why it did not happen
  int Entry = -1;     // the first entry the step changed; -1 when none in particular

  bool Ok() const { return State == TState::Done; }
  // The message the editor shows; nullptr when there is nothing to say.
  const char* Message() const;
};

// The editor's history of the edits made to its open library, so that each
// can be taken back (undo) and made again (redo), several levels deep. Undo
// puts the library's files back byte for byte as they were before the
// edit, written through the lock and the commit of every save.
//
// A step keeps only what it needs. Most edits replace a run of entries by
// other entries (an import, a deletion, a crop, blanking), and every save
// writes the files from the entry list alone, so a step keeps the entries
// its edit took out (shared with the library, never copied: entries are
// immutable blocks of bytes) and gives them back by saving again. An offset
// change written where it lies keeps the bytes it replaced. When the files
// were not laid out as a save writes them (another program wrote them: a
// different title, gaps, shared entries), the first edit that rewrites them
// also keeps what tells them from the save (a few ranges, or the whole
// files). A repair keeps the index files and the data file's header.
//
// The history holds at most `budget` bytes that only it keeps alive; the
// oldest steps go first. An edit larger than the budget by itself stays in
// the history as one that cannot be taken back, with the reason.
//
// The history belongs to one reading of one library: a library read again
// (after a failed or stopped edit) keeps it only when the files are the
// same and the entries read write them back exactly. Undo refuses, writing
// nothing, when the files were changed by another program (or by a change
// made around the history) since the history last saw them; the library
// then reads them again.
class TEditHistory {
 public:
  static constexpr int64_t kDefaultBudget = int64_t{256} << 20;  // 256 MiB

  enum class TKind {
    Edit,    // changes the entry list or offsets, through the library's saves
    Repair,  // rebuilds a damaged index (the library reads its files again)
  };

  explicit TEditHistory(int64_t budget = kDefaultBudget);
  ~TEditHistory();
  TEditHistory(const TEditHistory&) = delete;
  TEditHistory& operator=(const TEditHistory&) = delete;

  // Runs edit, which changes library through its own operations, and keeps
  // what it changed as one step named name (the action's name), dropping
  // the steps that could be done again. An edit that changed nothing is not
  // kept. Exceptions of edit pass through, after what it did is recorded.
  void Record(TGameImages& library, const std::string& name, const std::function<void()>& edit,
              TKind kind = TKind::Edit);

  THistoryResult Undo(TGameImages& library);
  THistoryResult Redo(TGameImages& library);

  bool CanUndo() const { return !m_undo.empty(); }
  bool CanRedo() const { return !m_redo.empty(); }
  // The names of the steps undo and redo would take ("" when none).
  std::string UndoName() const;
  std::string RedoName() const;
  size_t UndoSteps() const { return m_undo.size(); }
  size_t RedoSteps() const { return m_redo.size(); }

  // Forgets every step (another library was opened, or this one closed).
  void Clear();

  // Bytes only the history keeps alive, as last counted.
  int64_t HeldBytes() const { return m_held; }
  int64_t Budget() const { return m_budget; }

 private:
  struct TStep;
  using TIdentities = std::vector<TFileIdentity>;

  static TIdentities Identities(const TGameImages& library);
  // Starts over on library as it now is.
  void Reset(const TGameImages& library);
  // Whether the history still describes library (brought up to date when
  // the library read the same files again and its entries write them back).
  bool Follows(const TGameImages& library);
  // Whether the files hold what a save of entries writes; nothing for kinds
  // whose files are never written whole.
  static std::optional<bool> FilesAsSaved(const TGameImages& library,
                                          const TGameImages::TEntryList& entries);
  // The files as they are, against what a save of entries writes; nothing
  // when keeping them would take more than maxKept bytes.
  static std::optional<std::vector<TFileContent>> DescribeFiles(
      const TGameImages& library, const TGameImages::TEntryList& entries, int64_t maxKept);

  void RecordEdit(TGameImages& library, const std::string& name, const std::function<void()>& edit);
  void RecordRepair(TGameImages& library, const std::string& name,
                    const std::function<void()>& edit);
  // Keeps a new step on top, dropping what could be done again.
  void Push(std::unique_ptr<TStep> step, const TGameImages& library);

  // Refuses (false, with result filled in) when the files changed behind
  // the history's back or the history no longer fits the library.
  bool Check(TGameImages& library, THistoryResult& result);
  THistoryResult Move(TGameImages& library, bool redo);
  void TakeBack(TGameImages& library, TStep& step);
  void MakeAgain(TGameImages& library, TStep& step);
  // Puts the entries a step keeps in place of the ones the library holds
  // there now, saves, and keeps those instead: the same swap undoes and
  // redoes a step that rewrote the files.
  void SpliceBack(TGameImages& library, TStep& step);
  // The entries of a step that neither saved nor changed the count are
  // swapped in memory (their bytes were written where they lie).
  static void SwapEntries(TGameImages& library, TStep& step);

  int64_t StepBytes(const TStep& step, const std::vector<const uint8_t*>& live,
                    std::vector<const uint8_t*>& seen) const;
  // Counts what only the history keeps alive and drops the oldest steps
  // while it is over the budget.
  void Account(const TGameImages& library);

  int64_t m_budget;
  std::deque<std::unique_ptr<TStep>> m_undo;  // back: the step undo takes back
  std::deque<std::unique_ptr<TStep>> m_redo;  // back: the step redo makes again
  uint64_t m_generation = 0;                  // the reading of the library it follows
  TIdentities m_identity;                     // the library's files as last seen
  // The files hold exactly what a save of the entry list writes.
  bool m_asSaved = false;
  int64_t m_held = 0;
};

}  // namespace qv
