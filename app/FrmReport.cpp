// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/FrmReport.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>
#include <memory>

#include "analysis/RecordingFormats.h"
#include "pack/EvidencePack.h"
#include "report/ReportDocument.h"
#include "report/ReportFile.h"
#include "report/ReportPack.h"
#include "settings/CalibrationSettings.h"
#include "settings/Options.h"
#include "support/MessageBoxes.h"
#include "support/Numbers.h"
#include "support/Paths.h"
#include "support/UserDialogs.h"
#include "widgets/HelpViewer.h"
#include "widgets/QtText.h"

namespace {

const char* const Caption = "Report";
constexpr int TickMilliseconds = 100;

std::vector<std::string> Items(const QListWidget* List) {
  std::vector<std::string> Paths;
  for (int I = 0; I < List->count(); ++I) Paths.push_back(BytesOf(List->item(I)->data(Qt::UserRole).toString()));
  return Paths;
}

QPushButton* Button(const QString& Text, const char* Name, QWidget* Parent) {
  auto* Made = new QPushButton(Text, Parent);
  Made->setObjectName(Name);
  return Made;
}

}  // namespace

TFrmReport::TFrmReport(const ReportDefaults& Given, QWidget* Parent)
    : QDialog(Parent), Defaults(Given), Timer(new QTimer(this)) {
  setObjectName("FrmReport");
  setWindowTitle(tr("Report"));
  BuildForm();
  Timer->setInterval(TickMilliseconds);
  connect(Timer, &QTimer::timeout, this, &TFrmReport::Tick);
  HelpViewer::SetHelpContext(this, 130);
}

TFrmReport::~TFrmReport() {
  if (Worker.joinable()) {
    CancelAsked = true;
    Worker.join();
  }
}

void TFrmReport::BuildForm() {
  const auto Edit = [this](const char* Name, const QString& Placeholder) {
    auto* Field = new QLineEdit(this);
    Field->setObjectName(Name);
    Field->setPlaceholderText(Placeholder);
    return Field;
  };
  EdName = Edit("EdName", tr("optional, as it should appear in the report"));
  EdAddress = Edit("EdAddress", tr("optional, where the hum is heard"));
  EdEquipment = Edit("EdEquipment", tr("optional, e.g. the microphone and recorder"));
  EdDiary = Edit("EdDiary", tr("optional, the hum diary (TSV)"));
  EdStart = Edit("EdStart", tr("from the files, or e.g. 2026-12-16 23:00"));
  EdCalibration = Edit("EdCalibration", tr("none: levels in dBFS"));
  EdCalibration->setToolTip(tr("The level in dB SPL of a sine at 0 dBFS from the recorder"));

  const auto FileList = [this](const char* Name) {
    auto* List = new QListWidget(this);
    List->setObjectName(Name);
    List->setSelectionMode(QAbstractItemView::ExtendedSelection);
    List->setMaximumHeight(90);
    return List;
  };
  LwProtocols = FileList("LwProtocols");
  LwRecordings = FileList("LwRecordings");
  Offer(Defaults);
  auto* BtAddProtocol = Button(tr("Add…"), "BtAddProtocol", this);
  auto* BtRemoveProtocol = Button(tr("Remove"), "BtRemoveProtocol", this);
  auto* BtAddRecording = Button(tr("Add…"), "BtAddRecording", this);
  auto* BtRemoveRecording = Button(tr("Remove"), "BtRemoveRecording", this);
  // Each pair of buttons named after its list, for a screen reader.
  BtAddProtocol->setAccessibleName(tr("Add protocols"));
  BtRemoveProtocol->setAccessibleName(tr("Remove protocol"));
  BtAddRecording->setAccessibleName(tr("Add recordings"));
  BtRemoveRecording->setAccessibleName(tr("Remove recording"));
  const auto WithButtons = [this](QListWidget* List, QPushButton* Add, QPushButton* Remove) {
    auto* Row = new QHBoxLayout;
    auto* Buttons = new QVBoxLayout;
    Buttons->addWidget(Add);
    Buttons->addWidget(Remove);
    Buttons->addStretch();
    Row->addWidget(List, 1);
    Row->addLayout(Buttons);
    connect(Remove, &QPushButton::clicked, this, [List] { qDeleteAll(List->selectedItems()); });
    return Row;
  };

  auto* Form = new QFormLayout;
  Form->addRow(tr("&Name:"), EdName);
  Form->addRow(tr("&Address:"), EdAddress);
  Form->addRow(tr("&Equipment:"), EdEquipment);
  // A row of more than one control names its first as the label's buddy, for the shortcut.
  // A screen reader finds the name of a buddy only beside its label, not in a row with
  // buttons: the buddy gets the label's text as its name.
  const auto Label = [this](const QString& Text, QWidget* Buddy) {
    auto* Made = new QLabel(Text, this);
    Made->setBuddy(Buddy);
    Buddy->setAccessibleName(QString(Text).remove(u'&').remove(u':'));
    return Made;
  };
  Form->addRow(Label(tr("&Protocols:"), LwProtocols), WithButtons(LwProtocols, BtAddProtocol, BtRemoveProtocol));
  Form->addRow(Label(tr("&Recordings:"), LwRecordings), WithButtons(LwRecordings, BtAddRecording, BtRemoveRecording));
  auto* BtChooseDiary = Button(tr("Choose…"), "BtChooseDiary", this);
  auto* DiaryRow = new QHBoxLayout;
  DiaryRow->addWidget(EdDiary, 1);
  DiaryRow->addWidget(BtChooseDiary);
  Form->addRow(Label(tr("&Diary:"), EdDiary), DiaryRow);
  Form->addRow(tr("Recordings &started:"), EdStart);
  Form->addRow(tr("&Calibration (dB SPL):"), EdCalibration);

  auto* LbPrivacy = new QLabel(tr("The report holds what you type here, the names of the files (not their folders) "
                                  "and what was measured; nothing else about you or your computer."), this);
  LbPrivacy->setObjectName("LbPrivacy");
  LbPrivacy->setWordWrap(true);
  PbReport = new QProgressBar(this);
  PbReport->setObjectName("PbReport");
  PbReport->setRange(0, 100);
  PbReport->setValue(0);
  LbReportStatus = new QLabel(this);
  LbReportStatus->setObjectName("LbReportStatus");
  LbReportStatus->setWordWrap(true);

  BtWriteReport = Button(tr("&Write report…"), "BtWriteReport", this);
  BtExportEvidence = Button(tr("E&xport evidence…"), "BtExportEvidence", this);
  BtCancelReport = Button(tr("Cancel"), "BtCancelReport", this);
  auto* BtCloseReport = Button(tr("Close"), "BtCloseReport", this);
  BtWriteReport->setDefault(true);
  BtCancelReport->setEnabled(false);
  auto* Buttons = new QHBoxLayout;
  Buttons->addWidget(BtWriteReport);
  Buttons->addWidget(BtExportEvidence);
  Buttons->addStretch();
  Buttons->addWidget(BtCancelReport);
  Buttons->addWidget(BtCloseReport);

  auto* Layout = new QVBoxLayout(this);
  Layout->addLayout(Form);
  Layout->addWidget(LbPrivacy);
  Layout->addWidget(PbReport);
  Layout->addWidget(LbReportStatus);
  Layout->addLayout(Buttons);

  connect(BtAddProtocol, &QPushButton::clicked, this,
          [this] { AddFiles(LwProtocols, "Add protocol files", "ASCII Text|*.txt|All files|*"); });
  connect(BtAddRecording, &QPushButton::clicked, this,
          [this] { AddFiles(LwRecordings, "Add recordings", RecordingsFileFilter); });
  connect(BtChooseDiary, &QPushButton::clicked, this, [this] {
    if (const std::optional<std::string> Chosen = CurrentUserDialogs().AskFileName(
            {FileDialogKind::Open, "Choose the hum diary", "Diary|*.tsv|All files|*", "", Defaults.Folder}))
      EdDiary->setText(QtText(*Chosen));
  });
  connect(BtWriteReport, &QPushButton::clicked, this, &TFrmReport::WriteReport);
  connect(BtExportEvidence, &QPushButton::clicked, this, &TFrmReport::ExportEvidence);
  connect(BtCancelReport, &QPushButton::clicked, this, [this] { CancelAsked = true; });
  connect(BtCloseReport, &QPushButton::clicked, this, &TFrmReport::reject);
}

void TFrmReport::AddFiles(QListWidget* List, const std::string& Title, const std::string& Filter) {
  for (const std::string& Path :
       CurrentUserDialogs().AskFileNames({FileDialogKind::Open, Title, Filter, "", Defaults.Folder}))
    ListFile(List, Path);
}

void TFrmReport::ListFile(QListWidget* List, const std::string& Path) {
  const QString Text = QtText(Path);
  for (int Row = 0; Row < List->count(); ++Row)
    if (List->item(Row)->data(Qt::UserRole).toString() == Text) return;
  auto* Item = new QListWidgetItem(QtText(ExtractName(Path)), List);
  Item->setData(Qt::UserRole, Text);
  Item->setToolTip(Text);
}

void TFrmReport::Offer(const ReportDefaults& Open) {
  for (const std::string& Path : Open.Protocols) ListFile(LwProtocols, Path);
  for (const std::string& Path : Open.Recordings) ListFile(LwRecordings, Path);
  if (EdDiary->text().isEmpty() && !Open.Diary.empty()) EdDiary->setText(QtText(Open.Diary));
  if (EdCalibration->text().isEmpty() && Open.CalibrationDb)
    EdCalibration->setText(QString::number(*Open.CalibrationDb, 'f', 2));
}

std::optional<ReportRequest> TFrmReport::Request() const {
  ReportRequest Made;
  Made.Name = BytesOf(EdName->text().trimmed());
  Made.Address = BytesOf(EdAddress->text().trimmed());
  Made.Equipment = BytesOf(EdEquipment->text().trimmed());
  Made.Protocols = Items(LwProtocols);
  Made.Recordings = Items(LwRecordings);
  if (!EdDiary->text().trimmed().isEmpty()) Made.Diary = BytesOf(EdDiary->text().trimmed());
  const QString Start = EdStart->text().trimmed();
  Made.Start = ParseRecordingStart(BytesOf(Start));
  const bool StartWrong = !Start.isEmpty() && !Made.Start;
  EdStart->setStyleSheet(StartWrong ? "color: red" : "");
  QString Calibration = EdCalibration->text().trimmed();
  bool CalibrationOk = Calibration.isEmpty();
  if (!Calibration.isEmpty()) {
    const double Value = Calibration.replace(',', '.').toDouble(&CalibrationOk);
    CalibrationOk = CalibrationOk && IsPlausibleCalibration(Value);
    if (CalibrationOk) Made.CalibrationDb = Value;
  }
  EdCalibration->setStyleSheet(CalibrationOk ? "" : "color: red");
  if (StartWrong) {
    ErrorBox("The start time is not understood. Leave it empty, or write it like 2026-12-16 23:00.", Caption);
    return std::nullopt;
  }
  if (!CalibrationOk) {
    ErrorBox("The calibration is not a level from " + DisplayGeneral(MinCalibrationDb) + " to " +
                 DisplayGeneral(MaxCalibrationDb) +
                 " dB SPL. Leave it empty, or write the level in dB SPL of a 0 dBFS sine.",
             Caption);
    return std::nullopt;
  }
  if (Made.Protocols.empty() && Made.Recordings.empty()) {
    ErrorBox("Add at least one protocol or recording.", Caption);
    return std::nullopt;
  }
  return Made;
}

std::optional<std::pair<ReportRequest, std::string>> TFrmReport::AskRequestAndName(const std::string& Title,
                                                                                  const std::string& Filter,
                                                                                  const std::string& Name) {
  if (Busy()) return std::nullopt;
  std::optional<ReportRequest> Asked = Request();
  if (!Asked) return std::nullopt;
  const std::string Proposed = UniqueFileName(Defaults.Folder + PathDelimiter() + Name);
  const std::optional<std::string> Chosen =
      AskNewFileName({FileDialogKind::Save, Title, Filter, Proposed, ExtractFolder(Proposed)});
  if (!Chosen) return std::nullopt;
  return std::pair(std::move(*Asked), *Chosen);
}

void TFrmReport::WriteReport() {
  const auto Asked = AskRequestAndName("Write report", "PDF document|*.pdf|HTML page|*.html", "Report.pdf");
  if (!Asked || ShowFailure(RefuseReportOverInput(Asked->first, Asked->second))) return;
  Measure(Asked->first, [this, Name = Asked->second](const ReportMaterial& Material) {
    const ReportDocument Report(Material, DisplayGeneral(ProgramVersion));
    if (ShowFailure(WriteReportFile(Report, Name))) {
      LbReportStatus->setText(tr("The report was not written."));
      return;
    }
    LastWritten = Name;
    LbReportStatus->setText(tr("Report written: %1").arg(QtText(Name)));
  });
}

void TFrmReport::ExportEvidence() {
  const auto Asked = AskRequestAndName("Export evidence", "ZIP archive|*.zip", "Evidence.zip");
  if (!Asked) return;
  const std::string Folder = StripExtension(Asked->second);
  if (const Outcome Refused = CheckNewPackFolder(Folder)) {
    LbReportStatus->setText(tr("Nothing was written."));
    ShowFailure(Refused);
    return;
  }
  Measure(Asked->first, [this, Folder](const ReportMaterial& Material) {
    const PackRequest Pack = ReportPackRequest(Material, Folder, DisplayGeneral(ProgramVersion), UtcNowText());
    // Laid out here, written with the copies on the worker.
    const QByteArray Pdf = ReportDocument(Material, Pack.Facts.Version).Pdf();
    const ReportWriter Write = [Pdf](const std::string& Path) { return WriteReportBytes(Pdf, Path); };
    // Set on the worker, read after it has ended.
    const auto ZipProblem = std::make_shared<Outcome>();
    Run(
        [Pack, Write, ZipProblem]() -> Outcome {
          Result<PackWritten> Written = MakeEvidencePack(Pack, Write);
          if (!Written.Ok()) return Written.Problem();
          *ZipProblem = Written.Value().ZipProblem;
          return std::nullopt;
        },
        [this, Folder, ZipProblem] {
          LastWritten = Folder;
          if (*ZipProblem) {
            LbReportStatus->setText(tr("The folder %1 was written; the ZIP archive could not be.").arg(QtText(Folder)));
            ShowFailure(*ZipProblem);
            return;
          }
          LbReportStatus->setText(tr("Evidence written: the folder %1 and %1.zip").arg(QtText(Folder)));
        },
        tr("Copying the files and writing the evidence pack …"));
  });
}

void TFrmReport::Measure(const ReportRequest& Asked, std::function<void(const ReportMaterial&)> Then) {
  Run(
      [this, Asked]() -> Outcome {
        Result<ReportMaterial> Material = GatherReportMaterial(Asked, [this](double Done) {
          Fraction = Done;
          return !CancelAsked;
        });
        if (!Material.Ok()) return Material.Problem();
        Measured = std::move(Material.Value());
        return std::nullopt;
      },
      [this, Then = std::move(Then)] {
        const ReportMaterial Material = std::move(*Measured);
        Measured.reset();
        Then(Material);
      },
      tr("Reading and measuring …"));
}

void TFrmReport::Run(std::function<Outcome()> Job, std::function<void()> Then, const QString& Status) {
  CancelAsked = false;
  Done = false;
  Fraction = 0;
  WorkerProblem.reset();
  AfterWorker = std::move(Then);
  LbReportStatus->setText(Status);
  Worker = std::thread([this, Job = std::move(Job)] {
    WorkerProblem = Job();
    Done = true;
  });
  SetBusy(true);
}

void TFrmReport::Tick() {
  PbReport->setValue(static_cast<int>(Fraction * 100));
  if (!Done) return;
  Worker.join();
  SetBusy(false);
  if (WorkerProblem) {
    if (CancelAsked) {
      LbReportStatus->setText(tr("Cancelled."));
    } else {
      LbReportStatus->setText(tr("Nothing was written."));
      ShowFailure(WorkerProblem);
    }
    return;
  }
  const std::function<void()> Then = std::move(AfterWorker);
  AfterWorker = nullptr;
  Then();
}

void TFrmReport::SetBusy(bool IsBusy) {
  for (QWidget* Control : std::initializer_list<QWidget*>{BtWriteReport, BtExportEvidence})
    Control->setEnabled(!IsBusy);
  BtCancelReport->setEnabled(IsBusy);
  if (IsBusy) {
    Timer->start();
  } else {
    Timer->stop();
    PbReport->setValue(WorkerProblem ? 0 : 100);
  }
}

void TFrmReport::reject() {
  if (Worker.joinable()) {
    CancelAsked = true;
    Worker.join();
    SetBusy(false);
    LbReportStatus->setText(tr("Cancelled."));
  }
  QDialog::reject();
}
