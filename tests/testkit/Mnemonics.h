// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The keyboard mnemonics of a window ("&R" in "&Reload" answers to Alt+R) that more than
// one of its controls answers to. Qt then only moves the focus between them on each press
// instead of acting, so every clash is a fault.

#include <QAbstractButton>
#include <QGroupBox>
#include <QKeySequence>
#include <QLabel>
#include <QMenuBar>
#include <QTabBar>
#include <QWidget>
#include <map>
#include <string>
#include <vector>

// "Alt+R: Reload | Compare with a recording…" for each clash among the controls Window
// shows now: buttons, labels with a buddy, group boxes, tabs and the menu bar's menus.
// Controls on pages not shown do not count, nor those of windows of its own (a child
// window): their mnemonics do not act together.
inline std::vector<std::string> ClashingMnemonics(const QWidget& Window) {
  std::map<std::string, std::vector<std::string>> Owners;
  const auto Note = [&](const QString& Text) {
    const QKeySequence Key = QKeySequence::mnemonic(Text);
    if (!Key.isEmpty()) Owners[Key.toString().toStdString()].push_back(QString(Text).remove(u'&').toStdString());
  };
  for (const QWidget* Control : Window.findChildren<QWidget*>()) {
    if (Control->window() != &Window || !Control->isVisibleTo(&Window)) continue;
    if (const auto* Button = qobject_cast<const QAbstractButton*>(Control)) {
      Note(Button->text());
    } else if (const auto* Label = qobject_cast<const QLabel*>(Control); Label && Label->buddy()) {
      Note(Label->text());
    } else if (const auto* Group = qobject_cast<const QGroupBox*>(Control)) {
      Note(Group->title());
    } else if (const auto* Tabs = qobject_cast<const QTabBar*>(Control)) {
      for (int Tab = 0; Tab < Tabs->count(); ++Tab) Note(Tabs->tabText(Tab));
    } else if (const auto* Bar = qobject_cast<const QMenuBar*>(Control)) {
      for (const QAction* Menu : Bar->actions()) Note(Menu->text());
    }
  }
  std::vector<std::string> Clashes;
  for (const auto& [Key, Texts] : Owners) {
    if (Texts.size() < 2) continue;
    std::string Line = Key + ":";
    for (size_t I = 0; I < Texts.size(); ++I) Line += (I == 0 ? " " : " | ") + Texts[I];
    Clashes.push_back(Line);
  }
  return Clashes;
}
