#include "ops/ChangePasswordFlow.h"

namespace qv {

TChangePasswordResult ChangeLibraryPassword(TGameImages* library,
                                            const TChangePasswordParams& params,
                                            const TProgressFn& progress) {
  (void)params;
  (void)progress;
  TChangePasswordResult result;
  if (library == nullptr) {
    result.Message = kNoPakOpen;
    return result;
  }
  if (library->ImageType() != TImageType::t_Kestrovel) {
    result.Message = kNotAPak;
    return result;
  }
  result.Message = kPasswordChangeFailed;
  result.Error = "Pak libraries are not supported by this build";
  return result;
}

}  // namespace qv
