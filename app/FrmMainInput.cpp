// The main window's controls that move the frequency and the volume without typing:
// buttons, function keys, mouse-button tasks, the wheel, and the "Hide" check box.

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

#include "app/FrmMain.h"
#include "app/NavyInk.h"
#include "settings/Options.h"
#include "support/Numbers.h"
#include "ui_FrmMain.h"

namespace {

// 1; 0.1 with Shift; 10 with Ctrl, which wins over Shift. Alt does not count.
double KeyFactor(Qt::KeyboardModifiers Shift) {
  if (Shift & Qt::ControlModifier) return 10;
  if (Shift & Qt::ShiftModifier) return 0.1;
  return 1;
}

}  // namespace

void TFrmMain::FreqUp(double Factor) {
  Frequency += Options.DeltaFrequency * Factor;
  SetFreq();
}

void TFrmMain::FreqDown(double Factor) {
  Frequency -= Options.DeltaFrequency * Factor;
  if (Frequency < MinFrequency) Frequency = MinFrequency;
  SetFreq();
}

void TFrmMain::OctaveUp() {
  Frequency *= 2;
  SetFreq();
}

// Like FreqDown it stops at MinFrequency: below it the automatic duration of ten periods
// would double the file at every step.
void TFrmMain::OctaveDown() {
  Frequency /= 2;
  if (Frequency < MinFrequency) Frequency = MinFrequency;
  SetFreq();
}

void TFrmMain::VolumeUp(double Step) {
  Volume += Step;
  Clamp(Volume, 0, 1);
  CalculateWave();
}

void TFrmMain::VolumeDown(double Step) {
  Volume -= Step;
  Clamp(Volume, 0, 1);
  CalculateWave();
}

void TFrmMain::ChBHideFreqClick() {
  Options.HideFrequency = Form->ChBHideFreq->isChecked();
  SetStyle();
  ShowSoundState();
}

void TFrmMain::SetStyle() {
  QPalette Palette = Form->EdFreq->palette();
  if (Options.HideFrequency) {
    const QColor Grey(128, 128, 128);
    Palette.setColor(QPalette::Base, Grey);
    Palette.setColor(QPalette::Text, Grey);
  } else {
    const QPalette System = QApplication::palette();
    Palette.setColor(QPalette::Base, System.color(QPalette::Base));
    Palette.setColor(QPalette::Text, NavyInk(System, QPalette::Base, QPalette::Text));
  }
  Form->EdFreq->setPalette(Palette);
  Form->EdFreq->setVisible(!Options.HideFrequency);
}

// Key preview: the window sees the keys of all its controls before they do; the keys of
// the table are consumed, all others (F1 too) go on to the focused control.
bool TFrmMain::FormKeyDown(int Key, Qt::KeyboardModifiers Shift) {
  const double Factor = KeyFactor(Shift);
  const bool Alt = Shift & Qt::AltModifier;
  switch (Key) {
    case Qt::Key_Escape: StopPlaying(); return true;
    case Qt::Key_F2: if (Alt) StartStimulation(); return true;
    case Qt::Key_F3: VolumeUp(0.1 * Factor); return true;
    case Qt::Key_F4: VolumeDown(0.1 * Factor); return true;
    case Qt::Key_F5: FreqUp(Factor); return true;
    case Qt::Key_F6: FreqDown(Factor); return true;
    case Qt::Key_F7: OctaveUp(); return true;
    case Qt::Key_F8: OctaveDown(); return true;
    case Qt::Key_F9: if (Alt) SaveFrequency(); else TogglePlaying(); return true;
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
    ReadFrequency();
    return true;
  }
  return false;
}

// The mouse-button tasks chosen in the options; any other number does nothing.
void TFrmMain::FormMouseDown(Qt::MouseButton Button) {
  if (Button == Qt::LeftButton) {
    switch (Options.LeftMouseButtonTask) {
      case 0: CalculateWave(); break;
      case 1: TogglePlaying(); break;
      case 2: FreqUp(1); break;
      case 3: SaveFrequency(); break;
      case 4: VolumeUp(0.1); break;
      default: break;
    }
  } else if (Button == Qt::RightButton) {
    switch (Options.RightMouseButtonTask) {
      case 0: StopPlaying(); break;
      case 1: TogglePlaying(); break;
      case 2: FreqDown(1); break;
      case 3: SaveFrequency(); break;
      case 4: VolumeDown(0.1); break;
      default: break;
    }
  }
}

// One notch of a standard wheel (120) is one frequency step; finer wheels give fractions.
// Turned down it stops at MinFrequency, as FreqDown does.
void TFrmMain::FormMouseWheel(double WheelDelta) {
  Frequency += WheelDelta / 120 * Options.DeltaFrequency;
  if (WheelDelta < 0 && Frequency < MinFrequency) Frequency = MinFrequency;
  SetFreq();
}

bool TFrmMain::IsFreeArea(const QWidget* Area, const QPoint& Position) {
  return Area->rect().contains(Position) && Area->childAt(Position) == nullptr;
}

bool TFrmMain::eventFilter(QObject* Watched, QEvent* Event) {
  auto* Target = qobject_cast<QWidget*>(Watched);
  if (Target == nullptr || Target->window() != this) return false;
  switch (Event->type()) {
    case QEvent::KeyPress: {
      const auto* Key = static_cast<QKeyEvent*>(Event);
      if (FormKeyDown(Key->key(), Key->modifiers())) return true;
      return Target == Form->EdFreq && EdFreqKeyPress(Key->text(), Key->key());
    }
    case QEvent::Wheel: {
      // The wheel ignores the modifiers; on X11 Qt turns the wheel with Alt held into a
      // horizontal one.
      const auto* Wheel = static_cast<QWheelEvent*>(Event);
      const int Delta = Wheel->angleDelta().y() != 0 || !(Wheel->modifiers() & Qt::AltModifier)
                            ? Wheel->angleDelta().y()
                            : Wheel->angleDelta().x();
      if (Delta == 0) return false;
      FormMouseWheel(Delta);
      return true;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {  // the second press of a double click
      const auto* Mouse = static_cast<QMouseEvent*>(Event);
      if ((Target != centralWidget() && Target != Form->GBEnvelope) ||
          !IsFreeArea(Target, Mouse->position().toPoint()))
        return false;
      FormMouseDown(Mouse->button());
      return true;
    }
    default:
      return false;
  }
}
