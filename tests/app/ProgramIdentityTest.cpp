// The program's name, version, application id and icon, as the desktop sees them.

#include <QApplication>
#include <QImage>

#include <gtest/gtest.h>

#include "app/FrmAbout.h"
#include "app/ProgramIdentity.h"

namespace {

// True when Image has a pixel that is not fully transparent.
bool HasPaint(const QImage& Image) {
  for (int Y = 0; Y < Image.height(); ++Y)
    for (int X = 0; X < Image.width(); ++X)
      if (qAlpha(Image.pixel(X, Y)) != 0) return true;
  return false;
}

TEST(ProgramIdentity, NamesTheDesktopEntryAndGivesEveryWindowTheIcon) {
  SetUpProgramIdentity();
  EXPECT_EQ(QApplication::applicationName(), "Veltrone");
  EXPECT_EQ(QApplication::applicationVersion(), "0.65");
  EXPECT_EQ(QGuiApplication::desktopFileName(), "io.github.veltrone.Veltrone");

  const QIcon Icon = QApplication::windowIcon();
  const QList<QSize> Sizes = Icon.availableSizes();
  for (const int Size : {16, 22, 24, 32, 48, 64, 128, 256}) {
    EXPECT_TRUE(Sizes.contains(QSize(Size, Size))) << Size;
    EXPECT_TRUE(HasPaint(Icon.pixmap(Size).toImage())) << Size;
  }
  const TFrmAbout About;
  EXPECT_EQ(About.windowIcon().cacheKey(), Icon.cacheKey());
}

}  // namespace
