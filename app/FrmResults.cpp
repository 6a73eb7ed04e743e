// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/FrmResults.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QShowEvent>
#include <QTableWidgetItem>
#include <algorithm>
#include <cmath>

#include "app/EarAgainstMeasurement.h"
#include "widgets/ExportPicture.h"
#include "report/ResultsFigures.h"
#include "widgets/PlotWidget.h"
#include "widgets/QtText.h"
#include "widgets/ScreenFit.h"
#include "settings/Options.h"
#include "support/FileFailures.h"
#include "support/Locale.h"
#include "support/MessageBoxes.h"
#include "support/Numbers.h"
#include "support/Paths.h"
#include "support/UserDialogs.h"
#include "support/ReplacingFile.h"
#include "ui_FrmResults.h"

TFrmResults::TFrmResults(const TOptions& Settings, QWidget* Parent)
    : QWidget(Parent, Qt::Window), Form(std::make_unique<Ui::TFrmResults>()), Options(Settings) {
  Form->setupUi(this);
  connect(Form->BtOpen, &QPushButton::clicked, this, &TFrmResults::BtOpenClick);
  connect(Form->BtReload, &QPushButton::clicked, this, &TFrmResults::BtReloadClick);
  connect(Form->BtExportTable, &QPushButton::clicked, this, &TFrmResults::BtExportTableClick);
  connect(Form->BtExportPlot, &QPushButton::clicked, this, &TFrmResults::BtExportPlotClick);
  Form->SplResults->setStretchFactor(0, 1);
  Form->SplResults->setStretchFactor(1, 3);
  Form->TableResults->verticalHeader()->hide();
  Ear = new TEarAgainstMeasurement([this] { return Options.ProtocolFolder; }, this);
  Form->SplResults->addWidget(Ear);
  Form->SplResults->setStretchFactor(2, 3);
  ShowResults();
}

TFrmResults::~TFrmResults() = default;

void TFrmResults::BtOpenClick() {
  const std::vector<std::string> Chosen = CurrentUserDialogs().AskFileNames(
      {FileDialogKind::Open, "Open protocol files", "ASCII Text|*.txt|All files|*", "",
       Options.ProtocolFolder});
  if (!Chosen.empty()) OpenFiles(Chosen);
}

void TFrmResults::BtReloadClick() { OpenFiles(FileNames); }

void TFrmResults::OpenFiles(const std::vector<std::string>& Names) {
  FileNames = Names;
  Files.clear();
  std::string Failures;
  for (const std::string& Name : Names) {
    std::string Error;
    std::optional<ProtocolContent> Content = ReadProtocolFile(Name, Error);
    if (Content)
      Files.push_back({Name, std::move(*Content)});
    else
      Failures += "\r" + Name + ": " + Error + ".";
  }
  ShowResults();
  if (!Failures.empty()) ErrorBox("Could not read these protocol files:\r" + Failures, "Error");
}

void TFrmResults::ShowResults() {
  const std::vector<ResultsRow> Rows = MakeResultsTable(Files);
  FillTable(Rows);
  DrawMatches(Rows.back());
  DrawHistogram(Rows.back());
  Ear->ShowMatches(Files, Rows.back());
  Form->BtReload->setEnabled(!FileNames.empty());
  FollowHide();

  QStringList Summary;
  const OctaveCheckSummary& Checks = Rows.back().Checks;
  if (Checks.Checks > 0)
    Summary << QStringLiteral(
                   "Octave checks: %1. Chosen tone not the middle one: %2 (higher %3, lower %4). "
                   "No tone matched: %5.")
                   .arg(Checks.Checks)
                   .arg(Checks.NotMiddle())
                   .arg(Checks.Higher)
                   .arg(Checks.Lower)
                   .arg(Checks.None);
  for (const NamedProtocol& File : Files) {
    if (File.Content.SkippedCount == 0) continue;
    // A list that goes on ends in "...", which takes no full stop.
    const std::string Skipped = SkippedLinesText(File.Content);
    Summary << QStringLiteral("%1: %2%3").arg(QtText(ExtractName(File.Name)), QtText(Skipped),
                                              Skipped.ends_with("...") ? "" : ".");
  }
  if (Files.empty()) Summary << QStringLiteral("Open one or more protocol files to see their results.");
  Form->LbSummary->setText(Summary.join(u'\n'));
}

void TFrmResults::FollowHide() {
  const bool Hidden = Options.HideFrequency;
  Form->SplResults->setVisible(!Hidden);
  Form->LbHidden->setVisible(Hidden);
  Ear->SetHidden(Hidden);
  Form->BtExportTable->setEnabled(!Hidden && !Files.empty());
  Form->BtExportPlot->setEnabled(!Hidden && !Files.empty());
}

void TFrmResults::FillTable(const std::vector<ResultsRow>& Rows) {
  const std::vector<ResultsColumn>& Columns = ResultsColumns();
  QTableWidget* Table = Form->TableResults;
  Table->clear();
  Table->setColumnCount(static_cast<int>(Columns.size()));
  Table->setRowCount(static_cast<int>(Rows.size()));
  QStringList Headings;
  for (const ResultsColumn& Column : Columns) Headings << QtText(Column.Heading);
  Table->setHorizontalHeaderLabels(Headings);
  for (size_t R = 0; R < Rows.size(); ++R) {
    const bool All = R + 1 == Rows.size();
    for (size_t C = 0; C < Columns.size(); ++C) {
      const std::string Cell = Columns[C].Cell(Rows[R]);
      auto* Item = new QTableWidgetItem(Columns[C].IsText && !All ? QtText(ExtractName(Cell)) : QtText(Cell));
      if (Columns[C].IsText) {
        Item->setToolTip(QtText(Cell));
      } else {
        Item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
      }
      if (All) {
        QFont Bold = Item->font();
        Bold.setBold(true);
        Item->setFont(Bold);
      }
      Table->setItem(static_cast<int>(R), static_cast<int>(C), Item);
    }
  }
  Table->resizeColumnsToContents();
  // Room for every row up to ten, so that the row of all files is seen without scrolling.
  const int Shown = std::min(Table->rowCount(), 10);
  int Height = Table->horizontalHeader()->sizeHint().height() + 2 * Table->frameWidth() +
               Table->horizontalScrollBar()->sizeHint().height();
  for (int R = 0; R < Shown; ++R) Height += Table->rowHeight(R);
  Table->setMinimumHeight(Height);
}

void TFrmResults::DrawMatches(const ResultsRow& All) { ResultsFigures::DrawMatches(*Form->PlMatches, Files, All); }

void TFrmResults::DrawHistogram(const ResultsRow& All) {
  ResultsFigures::DrawHistogram(*Form->PlHistogram, Files, All);
}

std::string TFrmResults::AskExportName(const std::string& Title, const std::string& Filter,
                                       const std::string& Name) {
  const std::string Proposed = UniqueFileName(Options.ProtocolFolder + PathDelimiter() + Name);
  return AskNewFileName({FileDialogKind::Save, Title, Filter, Proposed, ExtractFolder(Proposed)})
      .value_or(std::string());
}

void TFrmResults::BtExportTableClick() {
  const std::string Name = AskExportName("Export results table", "CSV table|*.csv", "Results_.csv");
  if (Name.empty()) return;
  const int Error = ReplaceFileContent(Name, FormatCsv(MakeResultsTable(Files)));
  if (Error != 0)
    ErrorBox("Could not write the table file\r\r" + Name + "\r\r" + WriteFailureText(Name, Error) + ".",
             "Error");
}

void TFrmResults::BtExportPlotClick() {
  const std::string Name = AskExportName("Export plot", "PNG picture|*.png", "ResultsPlot_.png");
  if (Name.empty()) return;
  QStringList FileNames;
  for (const NamedProtocol& File : Files) FileNames << QtText(ExtractName(File.Name));
  QStringList Title = {QStringLiteral("Veltrone results: the matches over time and their histogram"),
                       QStringLiteral("Protocols: ") + FileNames.join(QStringLiteral(", "))};
  std::vector<const TPlotWidget*> Plots = {Form->PlMatches, Form->PlHistogram};
  // The ear against the measurement joins them once a recording is judged.
  if (const std::optional<EarVerdict>& Verdict = Ear->Verdict()) {
    Title[0] += QStringLiteral(", and on the spectrum of a recording");
    Title << QStringLiteral("Recording: ") + QtText(Ear->RecordingShown()) + QStringLiteral(". ") +
                 QtText(Verdict->Text);
    Plots.push_back(Ear->Picture());
  }
  Title << QStringLiteral("Exported ") + QtText(NumericDateTimeNow());
  if (!SavePngFile(TitledPicture(Title, Plots), Name))
    ErrorBox("Could not write the picture file\r\r" + Name, "Error");
}

void TFrmResults::showEvent(QShowEvent* Event) {
  if (!Fitted && !Event->spontaneous()) {
    FitIntoScreen(*this);
    Fitted = true;
  }
  QWidget::showEvent(Event);
}
