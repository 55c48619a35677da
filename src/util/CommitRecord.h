#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace qv {

class TSaveFile;

// Puts the new files of one save in place as one change, also when the save
// replaces two files (a data file and its index), so that a crash or a
// failure at any instant leaves the old library or the new one, never the
// new data file with the old index.
//
// The protocol: every new file is first written complete beside its final
// name and synced (TSaveFile). Then a small commit record naming each
// temporary, its final name and its size is written beside the library
// under a temporary name, synced and renamed into place ("." + data file
// name + ".commit"): from this instant the save counts as done. Then each
// temporary is renamed over its final name, the folder is synced, the record
// is removed and the folder synced again.
//
// Whoever finds a record later (every open, and every writer under the lock
// before it reads) completes it: a temporary still present is renamed into
// place, a missing one was renamed already. A record that cannot be
// completed (a read-only medium, a file changed behind our back) is left for
// a later attempt; the library then opens read-only, showing the new files.
// A record that is torn or not ours was never followed by a rename and is
// removed. Temporaries left without a record are what an interrupted save
// wrote before it committed; the next writer removes them.
//
// The caller holds the library's lock (TLibraryLock) throughout.
class TCommitRecord {
 public:
  // ".NAME.commit" beside the data file (the file a symlink names).
  static std::string PathFor(const std::string& libraryPath);
  static bool Exists(const std::string& libraryPath);

  // Finishes the saves and puts them in place as one change. Throws
  // EFileError when the save could not be put in place: if that happens
  // before the record is in place, the old files are untouched and the
  // temporaries are removed by their TSaveFile; after it, the record is
  // completed at once where possible (the save then succeeded), otherwise
  // it stays for the next open.
  static void Commit(const std::string& libraryPath, const std::vector<TSaveFile*>& files);

  // The same for files written complete and synced by other means: each
  // Temp is put in place over Final (Name is what messages call it). From
  // the call of handOver on, the temporaries belong to the record and must
  // not be removed by the caller.
  struct TFile {
    std::string Temp;
    std::string Final;
    std::string Name;
  };
  static void Commit(const std::string& libraryPath, const std::vector<TFile>& files,
                     const std::function<void()>& handOver);

  struct TRecovery {
    enum class TState { None, Completed, Discarded, Unfinished };
    TState State = TState::None;
    std::string Reason;  // why it stays unfinished (or why a record was discarded)
    // Final names whose new bytes are still in a temporary: final → temporary.
    std::vector<std::pair<std::string, std::string>> Redirects;
  };
  // Completes (or discards) a record left by an interrupted save.
  static TRecovery Recover(const std::string& libraryPath);

  // Removes temporaries that interrupted saves of these files left behind.
  // Only called under the lock and when no record is left.
  static void RemoveLeftovers(const std::vector<std::string>& files);

  // A test hook, called with the name of each step of a save as it is
  // passed ("data written", "record in place", ...): a test fails (throws)
  // or ends the process at a chosen step. Empty in the program.
  using TStepHook = std::function<void(const char* step)>;
  static void SetStepHook(TStepHook hook);
  // Savers report the steps of their own (the temporaries written).
  static void Step(const char* step);
};

}  // namespace qv
