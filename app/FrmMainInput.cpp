// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's keys, wheel and mouse presses on its free areas, turned into the
// session's commands.

#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

#include "app/FrmMain.h"
#include "ui_FrmMain.h"
#include "widgets/QtText.h"

namespace {

// 1; 0.1 with Shift; 10 with Ctrl, which wins over Shift. Alt does not count.
double KeyFactor(Qt::KeyboardModifiers Shift) {
  if (Shift & Qt::ControlModifier) return 10;
  if (Shift & Qt::ShiftModifier) return 0.1;
  return 1;
}

}  // namespace

// Key preview: the window sees the keys of all its controls before they do; the keys of
// the table are consumed, all others (F1 too) go on to the focused control.
bool TFrmMain::FormKeyDown(int Key, Qt::KeyboardModifiers Shift) {
  const double Factor = KeyFactor(Shift);
  const bool Alt = Shift & Qt::AltModifier;
  switch (Key) {
    case Qt::Key_Escape: Hum.StopPlaying(); return true;
    case Qt::Key_F2: if (Alt) Hum.StartStimulation(); return true;
    case Qt::Key_F3: Hum.VolumeUp(0.1 * Factor); return true;
    case Qt::Key_F4: Hum.VolumeDown(0.1 * Factor); return true;
    case Qt::Key_F5: Hum.FreqUp(Factor); return true;
    case Qt::Key_F6: Hum.FreqDown(Factor); return true;
    case Qt::Key_F7: Hum.OctaveUp(); return true;
    case Qt::Key_F8: Hum.OctaveDown(); return true;
    case Qt::Key_F9: if (Alt) Hum.SaveFrequency(); else Hum.TogglePlaying(); return true;
    default: return false;
  }
}

// The frequency field: a typed comma becomes a point; Enter takes the typed frequency.
bool TFrmMain::EdFreqKeyPress(const QString& Text, int Key) {
  if (Text == QStringLiteral(",")) {
    Form->EdFreq->insert(QStringLiteral("."));
    return true;
  }
  if (Key == Qt::Key_Return || Key == Qt::Key_Enter) {
    Hum.EnterFrequency(TextOf(Form->EdFreq));
    return true;
  }
  return false;
}

bool TFrmMain::IsFreeArea(const QWidget* Area, const QPoint& Position) {
  return Area->rect().contains(Position) && Area->childAt(Position) == nullptr;
}

bool TFrmMain::SessionInput(QEvent* Event) {
  switch (Event->type()) {
    case QEvent::KeyPress: {
      const auto* Key = static_cast<QKeyEvent*>(Event);
      return FormKeyDown(Key->key(), Key->modifiers());
    }
    case QEvent::Wheel: {
      // The wheel ignores the modifiers; on X11 Qt turns the wheel with Alt held into a
      // horizontal one.
      const auto* Wheel = static_cast<QWheelEvent*>(Event);
      const int Delta = Wheel->angleDelta().y() != 0 || !(Wheel->modifiers() & Qt::AltModifier)
                            ? Wheel->angleDelta().y()
                            : Wheel->angleDelta().x();
      if (Delta == 0) return false;
      Hum.Wheel(Delta);
      return true;
    }
    default:
      return false;
  }
}

bool TFrmMain::eventFilter(QObject* Watched, QEvent* Event) {
  auto* Target = qobject_cast<QWidget*>(Watched);
  if (Target == nullptr || Target->window() != this) return false;
  switch (Event->type()) {
    case QEvent::KeyPress: {
      if (SessionInput(Event)) return true;
      const auto* Key = static_cast<QKeyEvent*>(Event);
      return Target == Form->EdFreq && EdFreqKeyPress(Key->text(), Key->key());
    }
    case QEvent::Wheel:
      return SessionInput(Event);
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {  // the second press of a double click
      const auto* Mouse = static_cast<QMouseEvent*>(Event);
      if ((Target != centralWidget() && Target != Form->GBEnvelope) ||
          !IsFreeArea(Target, Mouse->position().toPoint()))
        return false;
      // The mouse-button tasks chosen in the options, for the left and the right button.
      if (Mouse->button() == Qt::LeftButton || Mouse->button() == Qt::RightButton)
        Hum.MouseButton(Mouse->button() == Qt::LeftButton);
      return true;
    }
    default:
      return false;
  }
}
