// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/FrmBatch.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QShowEvent>
#include <QStyle>

#include "widgets/QtText.h"
#include "batch/BatchJob.h"
#include "batch/BatchSettings.h"
#include "widgets/FolderEdit.h"
#include "app/TerminationSignals.h"
#include "settings/Options.h"
#include "support/MessageBoxes.h"
#include "ui_FrmBatch.h"

TFrmBatch::TFrmBatch(TOptions& Settings, QWidget* Parent)
    : QDialog(Parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint),
      Form(new Ui::TFrmBatch),
      Options(Settings) {
  Form->setupUi(this);
  Form->BtStart->setIcon(style()->standardIcon(QStyle::SP_MediaPlay));
  Form->BtCancel->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
  connect(Form->BtStart, &QPushButton::clicked, this, &TFrmBatch::BtStartClick);
  connect(Form->BtCancel, &QPushButton::clicked, this, &TFrmBatch::BtCancelClick);
  connect(Form->EdFolder, &QLineEdit::textChanged, this, &TFrmBatch::EdFolderChange);
}

TFrmBatch::~TFrmBatch() = default;

void TFrmBatch::showEvent(QShowEvent* Event) {
  QDialog::showEvent(Event);
  if (Event->spontaneous()) return;
  if (const QScreen* Screen = screen())
    move(Screen->availableGeometry().center() - rect().center());
  FormShow();
}

void TFrmBatch::FormShow() { ShowSettings(); }

void TFrmBatch::ShowSettings() {
  const BatchSettingsText Texts = ShowBatchSettings(Options);
  SetText(Form->EdStartFreq, Texts.StartFrequency);
  SetText(Form->EdEndFreq, Texts.EndFrequency);
  SetText(Form->EdFreqStep, Texts.FrequencyStep);
  SetText(Form->EdDuration, Texts.Duration);
  SetText(Form->EdTransitionTime, Texts.TransitionTime);
  SetText(Form->EdFilenamePostfix, Texts.FilenamePostfix);
  SetText(Form->EdFolder, Texts.Folder);
  ColorFolderEdit(Form->EdFolder);
}

void TFrmBatch::EdFolderChange() { ColorFolderEdit(Form->EdFolder); }

int32_t TFrmBatch::ReadSettings() {
  BatchSettingsText Texts{TextOf(Form->EdFolder),    TextOf(Form->EdFilenamePostfix),
                          TextOf(Form->EdStartFreq), TextOf(Form->EdEndFreq),
                          TextOf(Form->EdFreqStep),  TextOf(Form->EdDuration),
                          TextOf(Form->EdTransitionTime)};
  // The values first, so that a refused value leaves no new folder behind.
  if (ShowFailure(ReadBatchValues(Texts, Options))) return -1;
  const bool FolderUsable = ReadBatchFolder(Texts, Options);
  SetText(Form->EdFolder, Texts.Folder);
  return FolderUsable ? 0 : -1;
}

void TFrmBatch::GenerateFiles() {
  // However the run ends: the cursor comes back and the progress bar returns to 0.
  struct RunEnd {
    TFrmBatch& Dialog;
    bool CursorSet = false;
    ~RunEnd() {
      if (CursorSet) QGuiApplication::restoreOverrideCursor();
      Dialog.Form->ProgressBar1->setValue(0);
      Dialog.Running = false;
    }
  } End{*this};
  Running = true;

  BatchEvents Events = EventsOnUserDialogs();
  Events.Starting = [this, &End] {
    Canceled = false;
    Form->ProgressBar1->setValue(0);
    QGuiApplication::setOverrideCursor(Qt::BusyCursor);
    End.CursorSet = true;
  };
  Events.Progress = [this](int32_t Percent, int32_t, int32_t) {
    Form->ProgressBar1->setValue(Percent);
  };
  // A termination signal stops the run too, so that the program can end in order.
  Events.CancelRequested = [this] {
    QCoreApplication::processEvents();
    return Canceled || TerminationRequested();
  };
  GenerateBatchFiles(Options, Events);
}

void TFrmBatch::BtStartClick() {
  // A second Start while the events between two files are handled is ignored.
  if (Running) return;
  if (ReadSettings() != 0) return;
  GenerateFiles();
  accept();
}

void TFrmBatch::BtCancelClick() {
  Canceled = true;
  QDialog::reject();
}

void TFrmBatch::reject() { BtCancelClick(); }
