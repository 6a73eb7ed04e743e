// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/FrmOctaveCheck.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "support/Numbers.h"

TFrmOctaveCheck::TFrmOctaveCheck(QWidget* Parent) : QDialog(Parent) {
  setObjectName(QStringLiteral("FrmOctaveCheck"));
  setWindowTitle(QStringLiteral("Octave check"));
  auto* Layout = new QVBoxLayout(this);
  auto* LbQuestion = new QLabel(
      QStringLiteral("You hear the tones A, B and C, each for 2 seconds.\n"
                     "Which one matches the hum best?"),
      this);
  LbQuestion->setObjectName(QStringLiteral("LbQuestion"));
  Layout->addWidget(LbQuestion);
  LbTones = new QLabel(this);
  LbTones->setObjectName(QStringLiteral("LbTones"));
  Layout->addWidget(LbTones);

  auto* Answers = new QHBoxLayout;
  const std::array<const char*, 4> Names = {"BtToneA", "BtToneB", "BtToneC", "BtNone"};
  const std::array<QString, 4> Texts = {QStringLiteral("&A"), QStringLiteral("&B"),
                                        QStringLiteral("&C"), QStringLiteral("&None")};
  for (int I = 0; I < 4; ++I) {
    auto* Button = new QPushButton(Texts[I], this);
    Button->setObjectName(QString::fromLatin1(Names[I]));
    Button->setAutoDefault(false);
    connect(Button, &QPushButton::clicked, this, [this, I] {
      Answer = I < 3 ? I : -1;
      accept();
    });
    Answers->addWidget(Button);
  }
  Layout->addLayout(Answers);

  auto* Bottom = new QHBoxLayout;
  auto* BtPlayAgain = new QPushButton(QStringLiteral("&Play again"), this);
  BtPlayAgain->setObjectName(QStringLiteral("BtPlayAgain"));
  connect(BtPlayAgain, &QPushButton::clicked, this, [this] {
    if (PlayTones) PlayTones();
  });
  auto* BtCancel = new QPushButton(QStringLiteral("Cancel"), this);
  BtCancel->setObjectName(QStringLiteral("BtCancel"));
  connect(BtCancel, &QPushButton::clicked, this, &QDialog::reject);
  Bottom->addWidget(BtPlayAgain);
  Bottom->addStretch();
  Bottom->addWidget(BtCancel);
  Layout->addLayout(Bottom);
}

std::optional<int> TFrmOctaveCheck::Ask(const std::array<double, 3>& Tones, bool HideFrequencies) {
  LbTones->setText(QStringLiteral("A: %1 Hz    B: %2 Hz    C: %3 Hz")
                       .arg(QString::fromStdString(DisplayFixed(Tones[0])),
                            QString::fromStdString(DisplayFixed(Tones[1])),
                            QString::fromStdString(DisplayFixed(Tones[2]))));
  LbTones->setVisible(!HideFrequencies);
  if (HideFrequencies) LbTones->clear();
  Answer = -1;
  // The tones start once the dialog is on screen.
  QTimer::singleShot(0, this, [this] {
    if (PlayTones) PlayTones();
  });
  if (exec() != QDialog::Accepted) return std::nullopt;
  return Answer;
}
