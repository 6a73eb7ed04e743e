// SPDX-License-Identifier: GPL-3.0-or-later
// The time from the start of main to the first paint of a window, offscreen: the main
// window as the program starts it (its style and identity, settings of a known version,
// so no about box) or a minimal Qt window (one label). Prints the milliseconds; bench/window-start runs both by turns.
//
//   window_start main|minimal

#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>

#include "app/FrmMain.h"
#include "app/ProgramIdentity.h"
#include "app/ProgramStyle.h"
#include "bench/ThrowAwayHome.h"

namespace {

using Clock = std::chrono::steady_clock;

// Notes the time of the first paint of the window it watches, then ends the event loop.
class FirstPaint : public QObject {
 public:
  explicit FirstPaint(Clock::time_point Start) : Start(Start) {}
  double Milliseconds = -1;

 protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override {
    if (Event->type() == QEvent::Paint && Milliseconds < 0) {
      Milliseconds = std::chrono::duration<double, std::milli>(Clock::now() - Start).count();
      QTimer::singleShot(0, qApp, &QApplication::quit);
    }
    return QObject::eventFilter(Watched, Event);
  }

 private:
  Clock::time_point Start;
};

}  // namespace

int main(int argc, char** argv) {
  const Clock::time_point Start = Clock::now();
  if (argc != 2 || (std::strcmp(argv[1], "main") != 0 && std::strcmp(argv[1], "minimal") != 0)) {
    std::fprintf(stderr, "usage: window_start main|minimal\n");
    return 2;
  }
  const bool MainWindow = std::strcmp(argv[1], "main") == 0;
  namespace fs = std::filesystem;
  const std::string Home = EnterThrowAwayHome();
  fs::create_directories(Home + "/config");
  std::ofstream(Home + "/config/Veltrone.ini") << "[General]\nAbout Box Showed=1\nVersion=0.65\n";

  double Milliseconds = -1;
  {
    QApplication Application(argc, argv);
    std::unique_ptr<QWidget> Window;
    if (MainWindow) {
      // As the program starts.
      UseProgramStyle();
      SetUpProgramIdentity();
      Window = std::make_unique<TFrmMain>();
    } else {
      Window = std::make_unique<QLabel>(QStringLiteral("Veltrone"));
    }
    FirstPaint Watch(Start);
    Window->installEventFilter(&Watch);
    Window->show();
    QApplication::exec();
    Milliseconds = Watch.Milliseconds;
  }
  std::error_code Ignored;
  fs::remove_all(Home, Ignored);
  std::printf("%.1f\n", Milliseconds);
  return Milliseconds < 0 ? 1 : 0;
}
