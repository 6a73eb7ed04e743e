// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/ScreenFit.h"

#include <QScreen>
#include <QStyle>
#include <QWidget>
#include <algorithm>
#include <cmath>

void FitIntoScreen(QWidget& Window) {
  const QScreen* Screen = Window.screen();
  if (Screen == nullptr) return;
  const QRect Area = Screen->availableGeometry();
  // Before the first show the window system has not told the frame; the style's title
  // bar and frame stand in for it then.
  QMargins Frame(Window.geometry().left() - Window.frameGeometry().left(),
                 Window.geometry().top() - Window.frameGeometry().top(),
                 Window.frameGeometry().right() - Window.geometry().right(),
                 Window.frameGeometry().bottom() - Window.geometry().bottom());
  if (Frame.isNull() && !Window.testAttribute(Qt::WA_WState_Created)) {
    const int Border = Window.style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, &Window);
    Frame = QMargins(Border, Window.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &Window) + Border,
                     Border, Border);
  }
  QSize Room = Area.size().shrunkBy(Frame);
  // At a fractional scale the free area is rounded up to whole device-independent
  // pixels; one less keeps the last pixel row and column on the screen.
  if (std::fmod(Screen->devicePixelRatio(), 1.0) != 0) Room -= QSize(1, 1);
  if (!Window.size().boundedTo(Room).isEmpty() && Window.size() != Window.size().boundedTo(Room))
    Window.resize(Window.size().boundedTo(Room));
  // The layout may keep it larger.
  const QSize Size = Window.size();
  // The frame's top left corner, so that as much of the window as fits lies on the screen
  // and its title bar always does.
  const int Left = std::clamp(Window.x(), Area.left(), std::max(Area.left(), Area.right() + 1 - Size.width() - Frame.left() - Frame.right()));
  const int Top = std::clamp(Window.y(), Area.top(), std::max(Area.top(), Area.bottom() + 1 - Size.height() - Frame.top() - Frame.bottom()));
  Window.move(Left, Top);
}
