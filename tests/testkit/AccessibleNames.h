// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The controls of a window that a screen reader could not name: those on its tab order
// (what the keyboard reaches) without an accessible name that has a word in it, or with
// the name of another, and the pictures of the program (plots, the spectrogram, the
// gauge, the envelope picture) without a name and a description of what they show.

#include <QAccessible>
#include <QWidget>
#include <algorithm>
#include <map>
#include <string>
#include <vector>

// The class names of the program's own pictures, which take no focus.
inline bool IsPicture(const QWidget& Control) {
  for (const char* Class : {"TPlotWidget", "TSpectrogramWidget", "PieGauge", "EnvelopePicture"})
    if (Control.inherits(Class)) return true;
  return false;
}

// "QLineEdit EdFreq" for each such control Window shows now, and "twice named Oct" for a
// name two of them share; controls of windows of their own (a child window) do not count.
inline std::vector<std::string> UnnamedControls(QWidget& Window) {
  std::vector<std::string> Unnamed;
  const auto Text = [](QWidget* Control, QAccessible::Text Kind) {
    const QAccessibleInterface* Face = QAccessible::queryAccessibleInterface(Control);
    return Face ? Face->text(Kind).trimmed() : QString();
  };
  const auto Note = [&](QWidget* Control) {
    Unnamed.push_back(std::string(Control->metaObject()->className()) + " " +
                      Control->objectName().toStdString());
  };
  for (QWidget* Control : Window.findChildren<QWidget*>()) {
    if (Control->window() != &Window || !Control->isVisibleTo(&Window)) continue;
    if (IsPicture(*Control)) {
      if (Text(Control, QAccessible::Name).isEmpty() || Text(Control, QAccessible::Description).isEmpty())
        Note(Control);
    }
  }
  std::map<QString, int> Names;
  // The tab order, as Tab walks it.
  QWidget* Control = &Window;
  while ((Control = Control->nextInFocusChain()) != &Window) {
    if (Control->window() != &Window || !Control->isVisibleTo(&Window) || !Control->isEnabled() ||
        !(Control->focusPolicy() & Qt::TabFocus) || IsPicture(*Control))
      continue;
    // The editor inside a combo or spin box is a part of it: the box carries the name.
    if (Control->parentWidget()->inherits("QComboBox") || Control->parentWidget()->inherits("QAbstractSpinBox"))
      continue;
    // A name of signs alone ("<", ">") tells a listener nothing.
    const QString Name = Text(Control, QAccessible::Name);
    if (std::none_of(Name.begin(), Name.end(), [](QChar C) { return C.isLetterOrNumber(); })) Note(Control);
    // Two controls of one name cannot be told apart by ear.
    if (++Names[Name] == 2) Unnamed.push_back("twice named " + Name.toStdString());
  }
  return Unnamed;
}
