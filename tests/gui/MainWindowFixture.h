// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A main window on a fresh settings file, with every box recorded and answered by the
// script, and helpers to find its controls and look at the hum file.

#include <QApplication>
#include <QLineEdit>
#include <QTimer>
#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "tests/testkit/FindControl.h"

#include "app/FrmMain.h"
#include "settings/Options.h"
#include "tests/testkit/ScriptedUserDialogs.h"
#include "tests/testkit/TestHome.h"

class MainWindowFixture : public testing::Test {
 protected:
  // Settings of a program that has shown its about box, so that none pops up.
  static constexpr const char* KnownVersion = "[General]\nAbout Box Showed=1\nVersion=0.65\n";

  // Writes the settings file; Text is its whole content.
  static void WriteSettings(const std::string& Text) {
    std::filesystem::create_directories(TestHomeFolder() + "/config");
    WriteWholeFile(SettingsFile(), Text);
  }
  static std::string SettingsFile() { return TestHomeFolder() + "/config/Veltrone.ini"; }
  static std::string TempFolder() { return TestHomeFolder() + "/cache/Veltrone"; }
  static std::string HumFile() { return TempFolder() + "/Veltrone.wav"; }
  static std::size_t HumFileSize() {
    std::error_code Missing;
    const auto Size = std::filesystem::file_size(HumFile(), Missing);
    return Missing ? 0 : Size;
  }

  // Creates and shows the window on the settings written so far (KnownVersion if none).
  void Open() {
    if (!std::filesystem::exists(SettingsFile())) WriteSettings(KnownVersion);
    Window = std::make_unique<TFrmMain>();
    Window->show();
  }
  // Destroys the window, which writes the settings.
  void CloseAndDestroy() { Window.reset(); }

  template <class T = QWidget>
  T* Control(const char* Name) const {
    return FindControl<T>(*Window, Name);
  }
  QLineEdit* Field(const char* Name) const { return Control<QLineEdit>(Name); }

  // A point of Area that lies on none of its controls (never (0, 0), which QTest takes
  // for the centre).
  static QPoint FreePointOf(const QWidget* Area) {
    for (int Y = 1; Y < Area->height(); Y += 2)
      for (int X = 1; X < Area->width(); X += 2)
        if (Area->childAt(X, Y) == nullptr) return {X, Y};
    ADD_FAILURE() << "no free point in " << Area->objectName().toStdString();
    return {};
  }

  ScriptedUserDialogs Dialogs;
  std::unique_ptr<TFrmMain> Window;
};

// Closes the next modal dialog as soon as it is shown and remembers its class; polls
// while the dialog's own event loop runs.
class ModalDialogCloser : public QObject {
 public:
  ModalDialogCloser() {
    connect(&Poll, &QTimer::timeout, this, [this] {
      if (QWidget* Dialog = QApplication::activeModalWidget()) {
        ShownClass = Dialog->metaObject()->className();
        Dialog->close();
        Poll.stop();
      }
    });
    Poll.start(5);
  }
  std::string ShownClass;

 private:
  QTimer Poll;
};
