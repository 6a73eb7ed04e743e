// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The batch dialog: edits the batch settings of Options and writes one WAV file per
// frequency step, with a progress bar and a Cancel button that stops the run after the
// file in progress.

#include <QDialog>
#include <cstdint>
#include <memory>

#include "batch/BatchJob.h"

namespace Ui {
class TFrmBatch;
}
class TOptions;

class TFrmBatch : public QDialog {
  Q_OBJECT

 public:
  // Edits and runs on Settings, which must outlive the dialog.
  explicit TFrmBatch(TOptions& Settings, QWidget* Parent = nullptr);
  ~TFrmBatch() override;

  void ShowSettings();
  // Reads and checks the fields into Options; 0 when every check passed. Values stored
  // before a failing check stay stored.
  int32_t ReadSettings();
  // Runs the job on Options (its files on worker threads), letting events through after
  // each file and while waiting for one.
  void GenerateFiles();

  // Cancel, Escape and the window's close button all cancel a run.
  void reject() override;
  // True once Cancel was pressed in the run under way.
  bool CancelPressed() const { return Canceled; }

 protected:
  void showEvent(QShowEvent* Event) override;

 private:
  void FormShow();
  void BtStartClick();
  void BtCancelClick();
  void EdFolderChange();

  std::unique_ptr<Ui::TFrmBatch> Form;
  TOptions& Options;
  bool Running = false;
  bool Canceled = false;  // the running job looks at it after each file
};
