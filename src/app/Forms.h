#pragma once

namespace qv {

class TfrmConvertDlg;
class TFrmCreateData;
class TfrmDelDlg;
class TfrmInPutDlg;
class TfrmInPutManyDlg;
class TfrmOutPutDlg;
class TfrmXYDlg;
class TFrmPassword;
class TFrmChangePassword;

// Every dialog of the editor, created once after the main window (in this
// order) and reused for the whole run, so each keeps the choices the user
// last made. The main window owns them as its children.
struct TForms {
  TfrmConvertDlg* frmConvertDlg = nullptr;
  TFrmCreateData* FrmCreateData = nullptr;
  TfrmDelDlg* frmDelDlg = nullptr;
  TfrmInPutDlg* frmInPutDlg = nullptr;
  TfrmInPutManyDlg* frmInPutManyDlg = nullptr;
  TfrmOutPutDlg* frmOutPutDlg = nullptr;
  TfrmXYDlg* frmXYDlg = nullptr;
  TFrmPassword* FrmPassword = nullptr;
  TFrmChangePassword* FrmChangePassword = nullptr;
};

}  // namespace qv
