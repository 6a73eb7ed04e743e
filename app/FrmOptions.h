// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The options dialog: the temporary and protocol folders, sound duration and ramp,
// frequency step, mouse-button tasks and the stimulation sound. Shows the fields of
// Options when it opens and stores the edited values back into them on OK.

#include <QDialog>
#include <cstdint>
#include <memory>

namespace Ui {
class TFrmOptions;
}
class TOptions;

class TFrmOptions : public QDialog {
  Q_OBJECT

 public:
  // Edits Settings, which must outlive the dialog.
  explicit TFrmOptions(TOptions& Settings, QWidget* Parent = nullptr);
  ~TFrmOptions() override;

  void ShowSettings();
  // Reads and checks the fields into Options; 0 when every check passed. Values stored
  // before a failing check stay stored.
  int32_t ReadSettings();
  void ColorFolderEdits();
  // Makes the next opening show the "Paths" page.
  void SelectPathsPage();

 protected:
  void showEvent(QShowEvent* Event) override;

 private:
  void FormShow();
  void BtOKClick();
  void BtCancelClick();
  void EdTempFolderChange();
  void EdProtocolFolderChange();

  std::unique_ptr<Ui::TFrmOptions> Form;
  TOptions& Options;
};
