// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Finds a window's control by its object name; a missing control fails the test.

#include <QObject>
#include <QString>

#include <gtest/gtest.h>

template <class T>
T* FindControl(const QObject& Window, const char* Name) {
  T* Found = Window.findChild<T*>(QString::fromLatin1(Name));
  EXPECT_NE(Found, nullptr) << Name;
  return Found;
}
