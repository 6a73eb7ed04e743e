// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/SingleInstance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLocalSocket>
#include <QLockFile>

#include "support/AppPaths.h"

namespace {

// How long a start waits for the lock or for the running program, in milliseconds.
constexpr int WaitMs = 3000;

// A request ends with a NUL byte, which no path holds.
constexpr char RequestEnd = '\0';

QString PathsBase(const std::string& SettingsFile) {
  const QByteArray Hash =
      QCryptographicHash::hash(QByteArray::fromStdString(SettingsFile), QCryptographicHash::Sha256);
  const QString Folder = QString::fromStdString(RuntimeFolder());
  QDir().mkpath(Folder);
  return Folder + "/veltrone-" + QString::fromLatin1(Hash.toHex().left(16));
}

}  // namespace

SingleInstance::SingleInstance(const std::string& SettingsFile) {
  const QString Base = PathsBase(SettingsFile);
  SocketPath = Base + ".socket";
  LockPath = Base + ".lock";
  Server.setSocketOptions(QLocalServer::UserAccessOption);
  connect(&Server, &QLocalServer::newConnection, this, &SingleInstance::ReadRequest);
}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::HandOverToRunning(const std::string& ProfileFile) {
  // One start at a time decides whether it is the first; a lock left by a program that
  // crashed counts as stale once its process is gone.
  QLockFile Lock(LockPath);
  Lock.tryLock(WaitMs);
  QLocalSocket Socket;
  Socket.connectToServer(SocketPath);
  if (Socket.waitForConnected(WaitMs)) {
    Socket.write(QByteArray::fromStdString(ProfileFile) + RequestEnd);
    if (Socket.waitForBytesWritten(WaitMs)) {
      Socket.disconnectFromServer();
      return true;
    }
  }
  // No program answers: a socket left behind by one that crashed is removed.
  QLocalServer::removeServer(SocketPath);
  Server.listen(SocketPath);
  return false;
}

void SingleInstance::ReadRequest() {
  while (QLocalSocket* Connection = Server.nextPendingConnection()) {
    connect(Connection, &QLocalSocket::disconnected, Connection, &QObject::deleteLater);
    connect(Connection, &QLocalSocket::readyRead, this, [this, Connection] {
      if (!Connection->peek(Connection->bytesAvailable()).contains(RequestEnd)) return;
      QByteArray Request = Connection->readAll();
      Request.truncate(Request.indexOf(RequestEnd));
      Connection->disconnectFromServer();
      emit StartRequested(Request.toStdString());
    });
  }
}
