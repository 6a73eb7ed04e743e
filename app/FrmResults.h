// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The results window: the statistics of chosen protocol files in a table (one row per
// file and one for all of them), every match over time (one colour per file, the median
// and the interquartile range of the matches in the median's octave), a histogram with
// the octave errors marked, and the matches on the spectrum of a chosen recording with the
// verdict of the ear against the measurement. The table exports as CSV, the first two
// plots as one titled PNG. It only reads files, so the hum goes on and a protocol that is
// still open is read as far as it is on disk. While "Hide" is on, no figure is shown,
// since every match tells the hidden frequency.

#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "results/ResultsTable.h"

namespace Ui {
class TFrmResults;
}
class TOptions;
class TEarAgainstMeasurement;

class TFrmResults : public QWidget {
  Q_OBJECT

 public:
  // Offers files in the protocol folder of Settings, which must outlive the window.
  explicit TFrmResults(const TOptions& Settings, QWidget* Parent = nullptr);
  ~TFrmResults() override;

  // Reads FileNames and shows their results; files that cannot be read are named in one
  // error box and left out.
  void OpenFiles(const std::vector<std::string>& FileNames);
  const std::vector<NamedProtocol>& Protocols() const { return Files; }

  // Shows the results, or hides every figure of them while "Hide" is on in the settings.
  void FollowHide();

  void BtOpenClick();
  void BtReloadClick();
  void BtExportTableClick();
  void BtExportPlotClick();

 protected:
  // The first show fits the window into its screen.
  void showEvent(QShowEvent* Event) override;

 private:
  bool Fitted = false;
  void ShowResults();
  void FillTable(const std::vector<ResultsRow>& Rows);
  void DrawMatches(const ResultsRow& All);
  void DrawHistogram(const ResultsRow& All);
  // Asks for a file name to save under (proposed: Name in the protocol folder, made
  // unique) and the program's overwrite question; empty when the user declined.
  std::string AskExportName(const std::string& Title, const std::string& Filter,
                            const std::string& Name);

  std::unique_ptr<Ui::TFrmResults> Form;
  const TOptions& Options;
  std::vector<std::string> FileNames;  // as chosen, for a reload
  std::vector<NamedProtocol> Files;
  TEarAgainstMeasurement* Ear;  // the matches on the spectrum of a recording
};
