// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The about box: title, version, a picture, the terms of use in a scrollable text, OK.

#include <QDialog>
#include <memory>

namespace Ui {
class TFrmAbout;
}

class TFrmAbout final : public QDialog {
  Q_OBJECT

 public:
  explicit TFrmAbout(QWidget* Parent = nullptr);
  ~TFrmAbout() override;

 protected:
  void showEvent(QShowEvent* Event) override;

 private:
  // Sets the version line and centres the box on the screen; runs at every showing.
  void FormShow();
  void BtOKClick();

  std::unique_ptr<Ui::TFrmAbout> Form;
};
