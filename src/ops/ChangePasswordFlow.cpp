#include "ops/ChangePasswordFlow.h"

#include <exception>

#include "imagelib/Kestrovel.h"

namespace qv {

namespace {

// Thrown out of the re-keying at the next entry once a stop is asked for.
// The re-keying works on copies until its one final write, so leaving it
// this way changes nothing.
struct ERunStopped {};

// Routes a library's read events to a progress callback for one run and
// puts the previous handlers back at the end, whichever way it ends.
class TReadEventsToProgress {
 public:
  TReadEventsToProgress(TGameImages& library, const TProgressFn& progress,
                        const TCancelToken* cancel)
      : m_library(library),
        m_begin(library.OnBeginRead),
        m_read(library.OnRead),
        m_end(library.OnEndRead) {
    library.OnBeginRead = [this, progress](TGameImages& sender) {
      m_total = sender.ImageCount();
      m_done = 0;
      if (progress)
        progress(0, m_total);
    };
    library.OnRead = [this, progress, cancel](TGameImages&) {
      if (CancelRequested(cancel))
        throw ERunStopped{};
      if (progress)
        progress(++m_done, m_total);
    };
    library.OnEndRead = [this, progress](TGameImages&) {
      if (progress)
        progress(m_total, m_total);
    };
  }
  ~TReadEventsToProgress() {
    m_library.OnBeginRead = m_begin;
    m_library.OnRead = m_read;
    m_library.OnEndRead = m_end;
  }
  TReadEventsToProgress(const TReadEventsToProgress&) = delete;
  TReadEventsToProgress& operator=(const TReadEventsToProgress&) = delete;

 private:
  TGameImages& m_library;
  TNotifyEvent m_begin, m_read, m_end;
  int m_total = 0;
  int m_done = 0;
};

}  // namespace

TChangePasswordResult ChangeLibraryPassword(TGameImages* library, TPakPasswordList* list,
                                            const TChangePasswordParams& params,
                                            const TProgressFn& progress,
                                            const TCancelToken* cancel) {
  TChangePasswordResult result;
  if (library == nullptr) {
    result.Message = kNoPakOpen;
    return result;
  }
  auto* pak = dynamic_cast<TKestrovel*>(library);
  if (library->ImageType() != TImageType::t_Kestrovel || pak == nullptr) {
    result.Message = kNotAPak;
    return result;
  }
  if (library->Updating())
    return result;
  result.Ran = true;
  result.PasswordUsed = params.NewPassword.empty() ? kDefaultPakPassword : params.NewPassword;
  try {
    TReadEventsToProgress events(*library, progress, cancel);
    result.Ok = pak->ChangePassword(result.PasswordUsed, params.Backup);
    if (!result.Ok)
      result.Error = "the library is not open";
  } catch (const ERunStopped&) {
    // Stopped before the file was written: it keeps the old password, and
    // so does the list.
    result.Cancelled = true;
    result.Message = kPasswordChangeCancelled;
    return result;
  } catch (const std::exception& e) {
    // The file was not replaced: it keeps the old password.
    result.Error = e.what();
  }
  if (!result.Ok) {
    result.Message = kPasswordChangeFailed;
    return result;
  }
  result.Message = kPasswordChanged;
  if (list == nullptr)
    return result;
  result.Listed = SetPakPassword(*list, library->FileName(), result.PasswordUsed);
  if (result.Listed || params.SaveUnlistedList) {
    result.ListSaved = SavePakPasswords(*list);
    if (!result.ListSaved)
      result.ListError = "cannot write the password list " + list->PasswordFile();
  }
  return result;
}

}  // namespace qv
