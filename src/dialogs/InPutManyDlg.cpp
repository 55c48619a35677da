/*
 * Drives a batch import into the session's open library. ChoiceClick runs on each click of the
 * content or the way. It enables the folder, number and offset fields that this pair of choices
 * uses, and UpdateLabels renames the folder and number labels to match. The OK handler copies
 * every field into TImportParams and runs RunBatchImport under the session guard. It passes a
 * progress callback and the dialog's cancel token, which the Stop button sets. It then shows the
 * result and closes.
 */
#include "dialogs/InPutManyDlg.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "dialogs/ButtonEdit.h"
#include "dialogs/IntEdit.h"
#include "dialogs/MessageBox.h"
#include "dialogs/RadioGroup.h"
#include "dialogs/ResultText.h"
#include "dialogs/SelectPath.h"
#include "ops/BatchImport.h"
#include "session/BusyGuard.h"

namespace qv {

TfrmInPutManyDlg::TfrmInPutManyDlg(TEditorSession& session, QWidget* parent)
    : TBusyDialog(session, parent),
      RadioGroup1(
          new TRadioGroup(QString(), {QString(), QString(), QString(), QString()}, 4, this)),
      RzLabel(new QLabel(this)),
      EditFileDir(new TButtonEdit(this)),
      GroupBox2(new QGroupBox(this)),
      RzLabel1(new QLabel(this)),
      EditX(new TIntEdit(this)),
      RzLabel2(new QLabel(this)),
      EditY(new TIntEdit(this)),
      RadioGroup3(new TRadioGroup(QString(), {QString(), QString(), QString()}, 1, this)),
      GroupBox4(new QGroupBox(this)),
      RadioButton1(new QRadioButton(this)),
      RadioButton2(new QRadioButton(this)),
      EditXY(new QLineEdit(QStringLiteral("0,0"), this)),
      RadioGroup2(new TRadioGroup(QString(), {QString(), QString()}, 4, this)),
      BitBtnOK(new QPushButton(this)),
      BitBtnStop(new QPushButton(this)),
      BitBtnClose(new QPushButton(this)),
      ProgressBar(new QProgressBar(this)) {
  // The defaults are pictures with offsets, the first way, offsets from same-named files, and
  // compression hidden. The number box starts disabled, which matches what ChoiceClick gives for
  // the first way.
  RadioGroup1->SetItemIndex(0);
  RadioGroup3->SetItemIndex(0);
  RadioGroup2->SetItemIndex(0);
  RadioGroup2->hide();
  RadioButton1->setChecked(true);

  auto* indexLayout = new QGridLayout(GroupBox2);
  indexLayout->addWidget(RzLabel1, 0, 0);
  indexLayout->addWidget(EditX, 0, 1);
  indexLayout->addWidget(RzLabel2, 1, 0);
  indexLayout->addWidget(EditY, 1, 1);
  GroupBox2->setEnabled(false);

  auto* offsetLayout = new QVBoxLayout(GroupBox4);
  offsetLayout->addWidget(RadioButton1);
  auto* sameRow = new QHBoxLayout;
  sameRow->addWidget(RadioButton2);
  sameRow->addWidget(EditXY, 1);
  offsetLayout->addLayout(sameRow);

  auto* folderRow = new QHBoxLayout;
  folderRow->addWidget(RzLabel);
  folderRow->addWidget(EditFileDir, 1);

  auto* middle = new QHBoxLayout;
  middle->addWidget(GroupBox2, 1);
  middle->addWidget(RadioGroup3, 1);
  middle->addWidget(GroupBox4, 1);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(BitBtnOK);
  buttons->addWidget(BitBtnStop);
  buttons->addWidget(BitBtnClose);
  BitBtnStop->setEnabled(false);

  ProgressBar->setTextVisible(false);
  ProgressBar->setFixedHeight(14);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(RadioGroup1);
  layout->addLayout(folderRow);
  layout->addLayout(middle);
  layout->addWidget(RadioGroup2);
  layout->addLayout(buttons);
  layout->addWidget(ProgressBar);
  layout->setSizeConstraint(QLayout::SetFixedSize);
  setMinimumWidth(560);

  connect(RadioGroup1, &TRadioGroup::Clicked, this, &TfrmInPutManyDlg::ChoiceClick);
  connect(RadioGroup3, &TRadioGroup::Clicked, this, &TfrmInPutManyDlg::ChoiceClick);
  connect(EditFileDir, &TButtonEdit::ButtonClicked, this,
          &TfrmInPutManyDlg::EditFileDirButtonClick);
  connect(BitBtnOK, &QPushButton::clicked, this, &TfrmInPutManyDlg::BitBtnOKClick);
  // Stop only sets the token handed to the running import. The button then stays disabled until
  // the next run turns it on.
  connect(BitBtnStop, &QPushButton::clicked, this, [this] {
    m_cancel.Cancel();
    BitBtnStop->setEnabled(false);
  });
  connect(BitBtnClose, &QPushButton::clicked, this, &TfrmInPutManyDlg::reject);
  RetranslateUi();
}

void TfrmInPutManyDlg::RetranslateUi() {
  setWindowTitle(tr("批量导入图片"));
  RadioGroup1->setTitle(tr("导入内容"));
  RadioGroup1->SetItemTexts({tr("图片和坐标"), tr("图片"), tr("坐标"), tr("空图片")});
  GroupBox2->setTitle(tr("图片索引号"));
  RadioGroup3->setTitle(tr("导入方式"));
  RadioGroup3->SetItemTexts({tr("从尾部添加"), tr("按编号插入"), tr("按编号覆盖")});
  GroupBox4->setTitle(tr("坐标获得方式"));
  RadioButton1->setText(tr("同名坐标文件"));
  RadioButton2->setText(tr("相同坐标"));
  RadioGroup2->setTitle(tr("是否压缩"));
  RadioGroup2->SetItemTexts({tr("不压缩"), tr("压缩")});
  BitBtnOK->setText(tr("确定"));
  BitBtnStop->setText(tr("停止"));
  BitBtnStop->setToolTip(tr("停止导入；资源文件保持导入前的样子"));
  BitBtnClose->setText(tr("取消"));
  UpdateLabels();
}

void TfrmInPutManyDlg::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LanguageChange)
    RetranslateUi();
  TBusyDialog::changeEvent(event);
}

void TfrmInPutManyDlg::UpdateLabels() {
  const int content = RadioGroup1->ItemIndex();
  const int mode = RadioGroup3->ItemIndex();
  // Blank entries: the field of their number says "添加张数".
  const QString count = tr("添加张数:");
  // Content index 2 imports offsets alone, so the folder label names it as the one holding offset
  // files.
  RzLabel->setText(content == 2 ? tr("坐标所在文件夹:") : tr("图片所在文件夹:"));
  // For blank entries, EditX carries the count with the first way and EditY carries it with the
  // second. For example, blanks with "按编号插入" show "起始编号:" beside EditX and "添加张数:" beside EditY.
  RzLabel1->setText(content == 3 && mode == 0 ? count : tr("起始编号:"));
  RzLabel2->setText(content == 3 && mode == 1 ? count : tr("结束编号:"));
}

void TfrmInPutManyDlg::Open(int nIndex) {
  ProgressBar->setRange(0, 100);
  ProgressBar->setValue(0);
  EditX->setValue(nIndex);
  if (m_session.GameImages) {
    // EditY proposes the last entry, so the range runs from nIndex to the end. An empty library
    // gives -1.
    EditY->setValue(m_session.GameImages->ImageCount() - 1);
    RadioGroup2->SetItems({tr("不压缩"), tr("压缩")});
    // The compression choice is offered only when the library's type is t_Kestrovel.
    RadioGroup2->setVisible(m_session.GameImages->ImageType() == TImageType::t_Kestrovel);
  }
  exec();
}

void TfrmInPutManyDlg::ChoiceClick() {
  const int content = RadioGroup1->ItemIndex();
  const int mode = RadioGroup3->ItemIndex();
  // For any content except blanks, the number fields follow the way. The first way uses neither
  // field, the second uses only the start, and the third uses both. For example, pictures with
  // "按编号插入" enable GroupBox2 and EditX but not EditY. This block also re-enables the folder after
  // blanks were chosen.
  if (content != 3) {
    GroupBox2->setEnabled(mode != 0);
    EditX->setEnabled(mode != 0);
    EditY->setEnabled(mode == 2);
    EditFileDir->setEnabled(true);
  }
  switch (content) {
    case 0:
      RadioGroup3->setEnabled(true);
      GroupBox4->setEnabled(true);
      break;
    case 1:
      RadioGroup3->setEnabled(true);
      GroupBox4->setEnabled(false);
      break;
    case 2:
      GroupBox4->setEnabled(true);
      // Offsets only ever overwrite existing entries.
      RadioGroup3->SetItemIndex(2);
      // The way stays locked until another content is chosen; each of the other cases enables it
      // again.
      RadioGroup3->setEnabled(false);
      GroupBox2->setEnabled(true);
      EditX->setEnabled(true);
      EditY->setEnabled(true);
      break;
    case 3:
      // Blanks need no folder, since the number fields say how many and where. EditY is enabled
      // only when the way is not the first.
      EditFileDir->setEnabled(false);
      GroupBox2->setEnabled(true);
      RadioGroup2->setEnabled(true);
      RadioGroup3->setEnabled(true);
      GroupBox4->setEnabled(false);
      EditX->setEnabled(true);
      EditY->setEnabled(mode != 0);
      break;
    default:
      break;
  }
  UpdateLabels();
}

void TfrmInPutManyDlg::EditFileDirButtonClick() {
  QString folder;
  // The folder text changes only when the browse returns true, so a cancelled browse keeps what
  // was typed.
  if (BrowseForFolder(tr("浏览文件夹"), QString(), folder, this)) {
    EditFileDir->SetText(folder);
  }
}

void TfrmInPutManyDlg::BitBtnOKClick() {
  if (!m_session.GameImages || m_session.boBusy)
    return;
  TImportParams params;
  params.Compress = RadioGroup2->ItemIndex() == 1;
  // Both casts take the radio indices as they stand, so each group's item order must follow the
  // order of its enum's values.
  params.Content = static_cast<TImportContent>(RadioGroup1->ItemIndex());
  params.Mode = static_cast<TImportMode>(RadioGroup3->ItemIndex());
  params.Folder = EditFileDir->Text().trimmed().toStdString();
  params.Start = EditX->value();
  params.Stop = EditY->value();
  // Blank entries: the field labelled "添加张数" holds their number.
  if (params.Content == TImportContent::Blank)
    params.Count = params.Mode == TImportMode::Append ? EditX->value() : EditY->value();
  // When "同名坐标文件" is checked, offsets come from same-named files. In either case EditXY's trimmed
  // text, initially "0,0", is passed as OffsetText.
  params.OffsetsFromPlacement = RadioButton1->isChecked();
  params.OffsetText = EditXY->text().trimmed().toStdString();
  TImportResult result;
  {
    TBusyGuard busy(m_session);
    // The buttons come back however the run ends.
    struct TButtons {
      TfrmInPutManyDlg& Dialog;
      ~TButtons() {
        Dialog.BitBtnOK->setEnabled(true);
        Dialog.BitBtnStop->setEnabled(false);
        Dialog.BitBtnClose->setEnabled(true);
      }
    } buttons{*this};
    BitBtnOK->setEnabled(false);
    BitBtnClose->setEnabled(false);
    // Resetting the token keeps a Stop from an earlier run from carrying over into this one.
    m_cancel.Reset();
    BitBtnStop->setEnabled(true);
    result = RunBatchImport(
        *m_session.GameImages, params,
        [this](int done, int total) {
          // The title shows the count, for example "(12/40)" after 12 of 40. Events are processed
          // before the bar moves, and that is when a Stop click gets handled. The bar's range is
          // set on every call from the total passed in.
          setWindowTitle(tr("批量导入图片(%1/%2)").arg(done).arg(total));
          QCoreApplication::processEvents();
          ProgressBar->setRange(0, total);
          ProgressBar->setValue(done);
        },
        &m_cancel);
  }
  // Details appear only when the run failed or some files could not be read. The dialog closes
  // however the run ended.
  ShowMessage(this, ResultText(result.Message()),
              result.Ok() && result.UnreadableFiles.empty()
                  ? QString()
                  : QString::fromStdString(result.Summary()));
  accept();
}

}  // namespace qv
