// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/TerminationSignals.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The signal handler may only write to a descriptor; the event loop reads the other end.
int SignalPipe[2] = {-1, -1};
bool Requested = false;

void OnSignal(int) {
  const char Byte = 1;
  [[maybe_unused]] const ssize_t Written = write(SignalPipe[0], &Byte, 1);
}

}  // namespace

void QuitOnTerminationSignals(QCoreApplication& Application) {
  if (socketpair(AF_UNIX, SOCK_STREAM, 0, SignalPipe) != 0) return;
  auto* Notifier = new QSocketNotifier(SignalPipe[1], QSocketNotifier::Read, &Application);
  QObject::connect(Notifier, &QSocketNotifier::activated, &Application, [Notifier] {
    Notifier->setEnabled(false);
    Requested = true;  // a running batch job stops after the files in progress
    QCoreApplication::exit(0);  // ends nested (modal) loops too
  });
  struct sigaction Action {};
  Action.sa_handler = OnSignal;
  sigemptyset(&Action.sa_mask);
  Action.sa_flags = SA_RESTART;
  for (const int Signal : {SIGTERM, SIGINT, SIGHUP}) sigaction(Signal, &Action, nullptr);
}

bool TerminationRequested() { return Requested; }
