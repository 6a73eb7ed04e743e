// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The report dialog (File > Report… and File > Export evidence…): who and where as the
// user types them, the protocols (the one in use to begin with), the recordings, the hum
// diary, the recordings' start and the calibration; then the report as PDF or HTML, or the evidence pack (a
// folder and its ZIP archive with the report, copies of the files and their checksums).
// Reading and measuring run on a worker thread with the progress in sight; the report is
// laid out on the window's thread, the pack written on the worker again.

#include <QDialog>
#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "report/ReportMaterial.h"
#include "support/Failure.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QTimer;

// What is open in the program when the dialog opens.
struct ReportDefaults {
  std::vector<std::string> Protocols;   // the protocol in use, if any
  std::vector<std::string> Recordings;  // the recording files the spectrum window shows
  std::string Diary;                    // the hum diary in use, if it exists
  std::optional<double> CalibrationDb;  // from the settings
  std::string Folder;                   // where the file dialogs start
};

class TFrmReport : public QDialog {
  Q_OBJECT

 public:
  explicit TFrmReport(const ReportDefaults& Defaults, QWidget* Parent = nullptr);
  ~TFrmReport() override;

  // What the fields ask for; none (with the field marked) when the start or the
  // calibration is not understood.
  std::optional<ReportRequest> Request() const;
  bool Busy() const { return Worker.joinable(); }
  // The file or folder last written, empty before.
  const std::string& Written() const { return LastWritten; }

  // Lists the protocols and recordings of Open not listed yet, and takes its diary and
  // calibration where the fields are empty; what the user typed stays.
  void Offer(const ReportDefaults& Open);

  void WriteReport();
  void ExportEvidence();

 protected:
  void reject() override;

 private:
  void BuildForm();
  void AddFiles(QListWidget* List, const std::string& Title, const std::string& Filter);
  // Lists Path in List unless it is listed.
  static void ListFile(QListWidget* List, const std::string& Path);
  // The request of the fields and a file name from the save dialog (Title, Filter, Name
  // proposed in the folder); none when busy, a field is wrong or the user cancelled.
  std::optional<std::pair<ReportRequest, std::string>> AskRequestAndName(const std::string& Title,
                                                                         const std::string& Filter,
                                                                         const std::string& Name);
  // Runs Job on the worker, then Then on the window's thread.
  void Run(std::function<Outcome()> Job, std::function<void()> Then, const QString& Status);
  void Tick();
  void SetBusy(bool IsBusy);
  // Measures what Request asks for, then calls Then with the material.
  void Measure(const ReportRequest& Request, std::function<void(const ReportMaterial&)> Then);

  ReportDefaults Defaults;
  QLineEdit* EdName;
  QLineEdit* EdAddress;
  QLineEdit* EdEquipment;
  QListWidget* LwProtocols;
  QListWidget* LwRecordings;
  QLineEdit* EdDiary;
  QLineEdit* EdStart;
  QLineEdit* EdCalibration;
  QProgressBar* PbReport;
  QLabel* LbReportStatus;
  QPushButton* BtWriteReport;
  QPushButton* BtExportEvidence;
  QPushButton* BtCancelReport;
  QTimer* Timer;

  std::thread Worker;
  std::atomic<double> Fraction{0};
  std::atomic<bool> CancelAsked{false};
  std::atomic<bool> Done{false};
  Outcome WorkerProblem;
  std::function<void()> AfterWorker;
  std::optional<ReportMaterial> Measured;
  std::string LastWritten;
};
