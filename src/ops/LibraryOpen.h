#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "imagelib/GameImages.h"
#include "imagelib/PakRecords.h"  // kDefaultPakPassword
#include "ops/ResultTexts.h"

namespace qv {

// Why a library file did not open.
enum class TOpenFailure {
  None,         // it opened
  Missing,      // there is no such file
  Folder,       // the name is a folder
  Unsupported,  // this build has no reader for the kind
  Refused,      // the Pak password was refused and no other was given
  Cancelled,    // no password was given at all (the user closed the prompt)
  NotALibrary,  // the kind's reader does not take the file (an unknown header)
  FileError,    // the file or its lock could not be opened or read, or the reader failed
};

// Where the password of a Pak library comes from. Called with nothing for
// the first password, then with each password the file refused; returns
// the password to try, or nothing to give up.
using TPasswordSource =
    std::function<std::optional<std::string>(const std::optional<std::string>& refused)>;

// A source that gives one password and then gives up.
TPasswordSource OnePassword(std::string password);

struct TOpenRequest {
  std::string Path;
  // The kind of the file; told by its extension and signature when unset.
  std::optional<TImageType> Kind;
  // Pak only; unset: the default password, once.
  TPasswordSource Password;
  // Takes the library's write lock before anything is read and keeps it
  // until the library is destroyed, so a command's whole read-modify-write
  // keeps other writers out.
  bool HoldWriteLock = false;
  // Runs on the new, still closed library object before anything is read
  // (the editor hooks the read events that drive its progress bar).
  std::function<void(TGameImages&)> BeforeRead;
};

// What an open gave: the library, or the reason there is none. A library
// that may only be viewed (damaged, read-only, ...) is an open library; its
// ReadOnlyReason says why.
struct TOpenResult {
  std::unique_ptr<TGameImages> Library;
  TOpenFailure Failure = TOpenFailure::None;
  std::string Path;
  std::string Reason;  // a few words: "no such file", "wrong password", ...; "" when it opened

  explicit operator bool() const { return Library != nullptr; }
  // "cannot open PATH: REASON", the line every front end shows for a
  // failure ("" when it opened or the user gave up).
  std::string Message() const;
};

// The one way a front end opens a library file: checks the name, tells the
// kind, takes the lock when asked, unlocks a Pak library with the passwords
// its source gives, and reads the library. Never throws for the file's sake:
// every failure comes back as a reason.
[[nodiscard]] TOpenResult OpenLibrary(const TOpenRequest& request);

// A library file of a known kind, a Pak library with one password.
[[nodiscard]] TOpenResult OpenLibraryFile(const std::string& path, TImageType kind,
                                          const std::string& password = kDefaultPakPassword);

}  // namespace qv
