#pragma once
// The choice of input device in the recording panels: "Default input" first (the system's
// default), then the capture devices the audio system offers, by name.

#include <string>

class QComboBox;

// Fills Choice anew, keeping the device chosen before where it is still offered.
void FillInputDevices(QComboBox& Choice);
// "" for the default input, else the chosen device's name.
std::string ChosenInputDevice(const QComboBox& Choice);
// The device as a sentence names it: its name, "the default input" for "".
std::string ShownDeviceName(const std::string& Device);
