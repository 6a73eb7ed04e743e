// SPDX-License-Identifier: GPL-3.0-or-later
// The program's name, version, application id and icon, as the desktop sees them, and its
// style.

#include <QApplication>
#include <QImage>
#include <QStyle>
#include <QStyleFactory>

#include <gtest/gtest.h>

#include "app/FrmAbout.h"
#include "app/ProgramIdentity.h"
#include "app/ProgramStyle.h"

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

// The style Qt chose stays, but the extension buttons of overflowing bars are drawn.
TEST(ProgramStyle, KeepsTheChosenStyleAndDrawsTheBarExtensionIcons) {
  const QString Chosen = QApplication::style()->name();
  UseProgramStyle();
  const auto* Style = dynamic_cast<const TProgramStyle*>(QApplication::style());
  ASSERT_NE(Style, nullptr);
  EXPECT_EQ(Style->baseStyle()->name(), Chosen);
  for (const QStyle::StandardPixmap Which :
       {QStyle::SP_ToolBarHorizontalExtensionButton, QStyle::SP_ToolBarVerticalExtensionButton}) {
    const QIcon Icon = Style->standardIcon(Which);
    EXPECT_TRUE(HasPaint(Icon.pixmap(16).toImage())) << Which;
    EXPECT_TRUE(HasPaint(Icon.pixmap(16, QIcon::Disabled).toImage())) << Which;
  }
  EXPECT_FALSE(Style->standardIcon(QStyle::SP_DialogOkButton).isNull()) << "the others from the style";
  QApplication::setStyle(QStyleFactory::create(Chosen));
}

}  // namespace
