// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The main window with a fixed date and a scripted clock for the protocol, profile and
// stimulation tests, and helpers for its menu items and files.

#include <QAction>
#include <QStatusBar>
#include <QTimer>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "app/PieGauge.h"
#include "support/Locale.h"
#include "tests/gui/MainWindowFixture.h"

class FeatureFixture : public MainWindowFixture {
 protected:
  void SetUp() override {
    LocaleFormats Formats;
    Formats.ShortDateNow = [] { return std::string("14.12.2024"); };
    Formats.LongTimeNow = [this] { return Times.at(NextTime++); };
    SetLocale(Formats);
  }

  // The window with a scripted stimulation clock, which only Tick moves.
  void Open() {
    MainWindowFixture::Open();
    Window->Session().StimulationClock = [this] { return Now; };
  }
  // Lets one timer interval pass and delivers its tick.
  void Tick(int Count = 1) {
    for (int I = 0; I < Count; ++I) {
      Now += std::chrono::milliseconds(10);
      Window->TiStimulationTimer();
    }
  }
  std::chrono::steady_clock::time_point Now{};

  // The times the clock gives, one per call.
  std::vector<std::string> Times{"14:03:27", "14:04:01", "14:05:13", "14:06:00"};
  size_t NextTime = 0;

  // Without ~/Documents the protocol folder is the home folder.
  static std::string Home() { return TestHomeFolder(); }
  static std::string InHome(const std::string& Name) { return Home() + "/" + Name; }
  static std::string BeepFile() { return TempFolder() + "/Beep.wav"; }
  static std::string StimulationFile() { return TempFolder() + "/Stimulation.wav"; }
  static std::size_t FileSize(const std::string& Path) {
    std::error_code Missing;
    const auto Size = std::filesystem::file_size(Path, Missing);
    return Missing ? 0 : Size;
  }

  void Trigger(const char* ActionName) const {
    QAction* Action = Window->findChild<QAction*>(QString::fromLatin1(ActionName));
    ASSERT_NE(Action, nullptr) << ActionName;
    ASSERT_TRUE(Action->isEnabled()) << ActionName;
    Action->trigger();
  }
  QString Status() const { return Window->statusBar()->currentMessage(); }
  QTimer* TiStimulation() const { return Control<QTimer>("TiStimulation"); }
  PieGauge* Gauge() const { return Control<PieGauge>("GaStimulation"); }
};
