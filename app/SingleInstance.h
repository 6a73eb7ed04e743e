// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One running program per settings file. The first start listens on a local socket in the
// user's runtime folder; a later start with the same settings hands its sound profile (or
// none) to the running program and ends, so two programs never write the same settings,
// temporary files or diary. The socket's name comes from the settings file's path, so
// programs with other settings (tests with a home folder of their own) never meet.

#include <QLocalServer>
#include <QObject>
#include <memory>
#include <string>

class SingleInstance : public QObject {
  Q_OBJECT

 public:
  // SettingsFile: the settings file of this start (names the socket).
  explicit SingleInstance(const std::string& SettingsFile);
  ~SingleInstance() override;

  // Hands ProfileFile ("" for none) to a program already running with these settings:
  // true when one took it (this start is then to end); false when this start is the
  // first, which then listens for later starts.
  bool HandOverToRunning(const std::string& ProfileFile);

 signals:
  // A later start asked to be shown, with the sound profile it was given ("" for none).
  void StartRequested(const std::string& ProfileFile);

 private:
  void ReadRequest();

  QString SocketPath;
  QString LockPath;
  QLocalServer Server;
};
