// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/FrmAbout.h"

#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <cmath>
#include <numbers>

#include "settings/Options.h"
#include "support/Numbers.h"
#include "ui_FrmAbout.h"

namespace {

// %1 is the project's page.
const char* const AboutText =
    "<p>Veltrone simulates humming noises like those described on the project's page, "
    "<a href=\"%1\">%1</a>. "
    "It plays a humming tone that you can tune until it sounds like a hum you hear, so that "
    "you can find the hum's frequency.</p>"
    "<p><b>Disclaimer.</b> This software comes without any warranty, express or implied. "
    "You use it at your own risk. The authors are not liable for any damage that arises "
    "from using it.</p>"
    "<p><b>Terms of use.</b> Veltrone is free software: you can redistribute it and/or "
    "modify it under the terms of the GNU General Public License as published by the Free "
    "Software Foundation, either version 3 of the License, or (at your option) any later "
    "version (GPL-3.0-or-later). Its source code is at " VELTRONE_HOMEPAGE
    ", where the authors can also be reached.</p>"
    "<p><b>Warning.</b> The humming noises that this software generates may endanger the "
    "health of the listener. Playing them is at the listener's own risk. Devices used to "
    "hear them, such as amplifiers, loudspeakers and players, may be damaged.</p>"
    "<p>Many thanks to everyone who tested Veltrone and helped with advice and "
    "suggestions.</p>"
    "<p>The Veltrone developers</p>";

// The program's picture: a loudspeaker sending out a sine wave.
QPixmap ProgramPicture() {
  QPixmap Picture(64, 64);
  Picture.fill(Qt::transparent);
  QPainter Painter(&Picture);
  Painter.setRenderHint(QPainter::Antialiasing);

  Painter.setPen(QPen(QColor(0, 0, 80), 1.5));
  Painter.setBrush(QColor(60, 60, 90));
  Painter.drawRect(QRectF(6, 24, 8, 16));
  Painter.setBrush(QColor(110, 110, 150));
  Painter.drawPolygon(QPolygonF({{14, 24}, {26, 12}, {26, 52}, {14, 40}}));

  QPainterPath Wave;
  for (double X = 30; X <= 60; X += 0.5) {
    const double Y = 32 - 12 * std::sin((X - 30) / 30 * 3 * std::numbers::pi) *
                              std::exp(-(X - 30) / 40);
    if (X == 30)
      Wave.moveTo(X, Y);
    else
      Wave.lineTo(X, Y);
  }
  Painter.setPen(QPen(QColor(0, 0, 128), 2.5, Qt::SolidLine, Qt::RoundCap));
  Painter.setBrush(Qt::NoBrush);
  Painter.drawPath(Wave);
  return Picture;
}

}  // namespace

TFrmAbout::TFrmAbout(QWidget* Parent)
    : QDialog(Parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint),
      Form(std::make_unique<Ui::TFrmAbout>()) {
  Form->setupUi(this);
  Form->Image1->setPixmap(ProgramPicture());
  QFont TitleFont("Arial");
  TitleFont.setPixelSize(24);
  Form->LbTitle->setFont(TitleFont);
  Form->RichEdit1->setHtml(QString::fromUtf8(AboutText).arg(QStringLiteral(VELTRONE_HOMEPAGE)));
  Form->BtOK->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
  connect(Form->BtOK, &QPushButton::clicked, this, &TFrmAbout::BtOKClick);
}

TFrmAbout::~TFrmAbout() = default;

void TFrmAbout::showEvent(QShowEvent* Event) {
  FormShow();
  QDialog::showEvent(Event);
}

void TFrmAbout::FormShow() {
  Form->LbVersion->setText(QString::fromStdString("Version " + DisplayGeneral(ProgramVersion) +
                                                  " beta"));
  if (const QScreen* Screen = screen()) {
    adjustSize();
    move(Screen->availableGeometry().center() - rect().center());
  }
}

void TFrmAbout::BtOKClick() { accept(); }
