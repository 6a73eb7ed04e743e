// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The hum diary window (Run > Hum diary…, F12 in the main window): noting that the hum
// is heard now, or not heard, takes one click on one of six equal buttons, which saves
// the entry at once with the place and the optional note. Below, the diary as a table
// whose edits are saved to the file, and its plot of the loudness over time. The diary
// file and the places are remembered in the settings (settings/DiarySettings.h).

#include <QWidget>
#include <array>
#include <string>
#include <vector>

#include "diary/DiaryEntry.h"
#include "diary/DiaryFile.h"
#include "support/Failure.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QTableWidgetItem;
class TPlotWidget;

class TFrmDiary : public QWidget {
  Q_OBJECT

 public:
  // IniFileName: the settings file; ProtocolFolder: where the diary lies unless another
  // file was chosen.
  TFrmDiary(std::string IniFileName, std::string ProtocolFolder, QWidget* Parent = nullptr);

  const std::string& DiaryPath() const { return Path; }
  // Reads the diary file again into the table and the plot.
  void Reload();

 protected:
  void showEvent(QShowEvent* Event) override;

 private:
  void BuildForm();
  // Appends an entry of this loudness now; the note is kept when it cannot be saved.
  void Note(int Loudness);
  void ChooseFile();
  void ShowEntries();
  void ShowPlot();
  void CellEdited(QTableWidgetItem* Item);
  void DeleteEntry();
  // Saves the correction into the diary as it is now and shows the diary as saved; says
  // why not after a failure.
  void SaveCorrection(const DiaryCorrection& Correction);

  std::string IniFileName;
  std::string ProtocolFolder;
  std::string Path;
  std::vector<DiaryEntry> Entries;
  std::size_t SkippedLines = 0;  // of the file as last read
  Outcome Unreadable;            // why the file (there, but no diary) cannot be written to

  QLineEdit* EdDiaryFile;
  QPushButton* BtChooseDiary;
  QComboBox* CbPlace;
  QLineEdit* EdNote;
  std::array<QPushButton*, 6> BtLoudness{};  // BtLoudness0 ("Not heard") to BtLoudness5
  QLabel* LbNoted;
  QTableWidget* TwDiary;
  QPushButton* BtDeleteEntry;
  TPlotWidget* PlDiary;
  bool Filling = false;  // while the table is filled, its changes are no edits
};
