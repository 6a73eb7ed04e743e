// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/InputDeviceChoice.h"

#include <QComboBox>

#include "audio/SoundCapture.h"
#include "widgets/QtText.h"

void FillInputDevices(QComboBox& Choice, const QString& Default) {
  const QString Before = Choice.currentData().toString();
  Choice.clear();
  Choice.addItem(Default, QString());
  for (const std::string& Name : SoundCapture::DeviceNames()) Choice.addItem(QtText(Name), QtText(Name));
  const int Kept = Choice.findData(Before);
  Choice.setCurrentIndex(Kept >= 0 ? Kept : 0);
}

std::string ChosenInputDevice(const QComboBox& Choice) { return BytesOf(Choice.currentData().toString()); }

std::string ShownDeviceName(const std::string& Device) { return Device.empty() ? "the default input" : Device; }
