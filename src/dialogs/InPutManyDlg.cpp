#include "dialogs/InPutManyDlg.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "app/AppState.h"
#include "dialogs/ButtonEdit.h"
#include "dialogs/IntEdit.h"
#include "dialogs/MessageBox.h"
#include "dialogs/RadioGroup.h"
#include "dialogs/SelectPath.h"
#include "ops/BatchImport.h"

namespace qv {

TfrmInPutManyDlg::TfrmInPutManyDlg(QWidget* parent)
    : TBusyDialog(parent),
      RadioGroup1(new TRadioGroup(QString::fromUtf8("导入内容"),
                                  {QString::fromUtf8("图片和坐标"), QString::fromUtf8("图片"),
                                   QString::fromUtf8("坐标"), QString::fromUtf8("空图片")},
                                  4, this)),
      RzLabel(new QLabel(QString::fromUtf8("图片所在文件夹:"), this)),
      EditFileDir(new TButtonEdit(this)),
      GroupBox2(new QGroupBox(QString::fromUtf8("图片索引号"), this)),
      RzLabel1(new QLabel(QString::fromUtf8("起始编号:"), this)),
      EditX(new TIntEdit(this)),
      RzLabel2(new QLabel(QString::fromUtf8("结束编号:"), this)),
      EditY(new TIntEdit(this)),
      RadioGroup3(new TRadioGroup(QString::fromUtf8("导入方式"),
                                  {QString::fromUtf8("从尾部添加"), QString::fromUtf8("按编号插入"),
                                   QString::fromUtf8("按编号覆盖")},
                                  1, this)),
      GroupBox4(new QGroupBox(QString::fromUtf8("坐标获得方式"), this)),
      RadioButton1(new QRadioButton(QString::fromUtf8("同名坐标文件"), this)),
      RadioButton2(new QRadioButton(QString::fromUtf8("相同坐标"), this)),
      EditXY(new QLineEdit(QStringLiteral("0,0"), this)),
      RadioGroup2(new TRadioGroup(QString::fromUtf8("是否压缩"),
                                  {QString::fromUtf8("不压缩"), QString::fromUtf8("压缩")}, 4,
                                  this)),
      BitBtnOK(new QPushButton(QString::fromUtf8("确定"), this)),
      BitBtnStop(new QPushButton(QString::fromUtf8("停止"), this)),
      BitBtnClose(new QPushButton(QString::fromUtf8("取消"), this)),
      ProgressBar(new QProgressBar(this)) {
  setWindowTitle(QString::fromUtf8("批量导入图片"));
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
  BitBtnStop->setToolTip(QString::fromUtf8("停止导入；资源文件保持导入前的样子"));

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
  connect(BitBtnStop, &QPushButton::clicked, this, [this] {
    m_cancel.Cancel();
    BitBtnStop->setEnabled(false);
  });
  connect(BitBtnClose, &QPushButton::clicked, this, &TfrmInPutManyDlg::reject);
}

void TfrmInPutManyDlg::Open(int nIndex) {
  ProgressBar->setRange(0, 100);
  ProgressBar->setValue(0);
  EditX->setValue(nIndex);
  if (g_GameImages) {
    EditY->setValue(g_GameImages->ImageCount() - 1);
    RadioGroup2->SetItems({QString::fromUtf8("不压缩"), QString::fromUtf8("压缩")});
    RadioGroup2->setVisible(g_GameImages->ImageType() == TImageType::t_Kestrovel);
  }
  exec();
}

void TfrmInPutManyDlg::ChoiceClick() {
  const int content = RadioGroup1->ItemIndex();
  const int mode = RadioGroup3->ItemIndex();
  const QString start = QString::fromUtf8("起始编号:");
  const QString stop = QString::fromUtf8("结束编号:");
  const QString pictures = QString::fromUtf8("图片所在文件夹:");
  if (content != 3) {
    GroupBox2->setEnabled(mode != 0);
    EditX->setEnabled(mode != 0);
    EditY->setEnabled(mode == 2);
    RzLabel1->setText(start);
    RzLabel2->setText(stop);
    EditFileDir->setEnabled(true);
  }
  switch (content) {
    case 0:
      RadioGroup3->setEnabled(true);
      GroupBox4->setEnabled(true);
      RzLabel->setText(pictures);
      break;
    case 1:
      RadioGroup3->setEnabled(true);
      GroupBox4->setEnabled(false);
      RzLabel->setText(pictures);
      break;
    case 2:
      GroupBox4->setEnabled(true);
      // Offsets only ever overwrite existing entries.
      RadioGroup3->SetItemIndex(2);
      RadioGroup3->setEnabled(false);
      GroupBox2->setEnabled(true);
      EditX->setEnabled(true);
      EditY->setEnabled(true);
      RzLabel->setText(QString::fromUtf8("坐标所在文件夹:"));
      break;
    case 3:
      EditFileDir->setEnabled(false);
      GroupBox2->setEnabled(true);
      RadioGroup2->setEnabled(true);
      RadioGroup3->setEnabled(true);
      GroupBox4->setEnabled(false);
      RzLabel1->setText(start);
      RzLabel2->setText(stop);
      EditX->setEnabled(true);
      EditY->setEnabled(mode != 0);
      if (mode == 0)
        RzLabel1->setText(QString::fromUtf8("添加张数:"));
      if (mode == 1)
        RzLabel2->setText(QString::fromUtf8("添加张数:"));
      RzLabel->setText(pictures);
      break;
    default:
      break;
  }
}

void TfrmInPutManyDlg::EditFileDirButtonClick() {
  QString folder;
  if (BrowseForFolder(QString::fromUtf8("浏览文件夹"), QString(), folder, this)) {
    EditFileDir->SetText(folder);
  }
}

void TfrmInPutManyDlg::BitBtnOKClick() {
  if (!g_GameImages || g_boBusy)
    return;
  TImportParams params;
  params.Compress = RadioGroup2->ItemIndex() == 1;
  params.Content = static_cast<TImportContent>(RadioGroup1->ItemIndex());
  params.Mode = static_cast<TImportMode>(RadioGroup3->ItemIndex());
  params.Folder = EditFileDir->Text().trimmed().toStdString();
  params.Start = EditX->value();
  params.Stop = EditY->value();
  // Blank entries: the field labelled "添加张数" holds their number.
  if (params.Content == TImportContent::Blank)
    params.Count = params.Mode == TImportMode::Append ? EditX->value() : EditY->value();
  params.OffsetsFromPlacement = RadioButton1->isChecked();
  params.OffsetText = EditXY->text().trimmed().toStdString();
  TImportResult result;
  {
    TBusyGuard busy;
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
    m_cancel.Reset();
    BitBtnStop->setEnabled(true);
    result = RunBatchImport(
        *g_GameImages, params,
        [this](int done, int total) {
          setWindowTitle(QString::fromUtf8("批量导入图片(%1/%2)").arg(done).arg(total));
          QCoreApplication::processEvents();
          ProgressBar->setRange(0, total);
          ProgressBar->setValue(done);
        },
        &m_cancel);
  }
  ShowMessage(this, QString::fromUtf8(result.Message()),
              result.Ok() && result.UnreadableFiles.empty()
                  ? QString()
                  : QString::fromStdString(result.Summary()));
  accept();
}

}  // namespace qv
