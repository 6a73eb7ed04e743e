// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The choice of input device in the recording panels: the system's default first, then the
// capture devices the audio system offers, by name.

#include <string>

#include <QString>

class QComboBox;

// Fills Choice anew, keeping the device chosen before where it is still offered. Default
// is what the first entry (the system's default) reads, so that two panels' choices can be
// told apart by ear.
void FillInputDevices(QComboBox& Choice, const QString& Default);
// "" for the default input, else the chosen device's name.
std::string ChosenInputDevice(const QComboBox& Choice);
// The device as a sentence names it: its name, "the default input" for "".
std::string ShownDeviceName(const std::string& Device);
