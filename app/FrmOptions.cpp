// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/FrmOptions.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QScreen>
#include <QShowEvent>
#include <QStyle>

#include "widgets/FolderEdit.h"
#include "widgets/QtText.h"
#include "settings/Options.h"
#include "support/MessageBoxes.h"
#include "support/Numbers.h"
#include "support/Paths.h"
#include "ui_FrmOptions.h"

namespace {

// Parses the field's text straight into Value; true when it parsed and IsValid holds.
template <typename Rule>
bool ReadNumber(const QLineEdit* Edit, double& Value, Rule IsValid) {
  int32_t Code = 0;
  ParseFloat(TextOf(Edit), Value, Code);
  return Code == 0 && IsValid(Value);
}

int32_t Refuse(const std::string& Message) {
  ErrorBox(Message, "Error");
  return -1;
}

// The task a combo box shows: the position of the item its text names, -1 for none.
int32_t TaskOf(const QComboBox* Combo) {
  return Combo->findText(Combo->currentText(), Qt::MatchFixedString);
}

void ShowTask(QComboBox* Combo, int32_t Task) {
  Combo->setCurrentIndex(Task >= 0 && Task < Combo->count() ? Task : -1);
}

}  // namespace

TFrmOptions::TFrmOptions(TOptions& Settings, QWidget* Parent)
    : QDialog(Parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint),
      Form(new Ui::TFrmOptions),
      Options(Settings) {
  Form->setupUi(this);
  Form->BtOK->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
  Form->BtCancel->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
  connect(Form->BtOK, &QPushButton::clicked, this, &TFrmOptions::BtOKClick);
  connect(Form->BtCancel, &QPushButton::clicked, this, &TFrmOptions::BtCancelClick);
  connect(Form->EdTempFolder, &QLineEdit::textChanged, this, &TFrmOptions::EdTempFolderChange);
  connect(Form->EdProtocolFolder, &QLineEdit::textChanged, this,
          &TFrmOptions::EdProtocolFolderChange);
}

TFrmOptions::~TFrmOptions() = default;

void TFrmOptions::SelectPathsPage() { Form->PageControl1->setCurrentWidget(Form->TSPaths); }

void TFrmOptions::showEvent(QShowEvent* Event) {
  QDialog::showEvent(Event);
  if (Event->spontaneous()) return;
  if (const QScreen* Screen = screen())
    move(Screen->availableGeometry().center() - rect().center());
  FormShow();
}

void TFrmOptions::FormShow() { ShowSettings(); }

void TFrmOptions::ColorFolderEdits() {
  ColorFolderEdit(Form->EdTempFolder);
  ColorFolderEdit(Form->EdProtocolFolder);
}

void TFrmOptions::EdTempFolderChange() { ColorFolderEdits(); }

void TFrmOptions::EdProtocolFolderChange() { ColorFolderEdits(); }

void TFrmOptions::ShowSettings() {
  ColorFolderEdits();
  SetText(Form->EdTempFolder, Options.TempFolder);
  SetText(Form->EdProtocolFolder, Options.ProtocolFolder);
  SetText(Form->EdSoundDuration, DisplayGeneral(Options.SoundDuration));
  Form->ChBAutoSoundDuration->setChecked(Options.AutoSoundDuration);
  SetText(Form->EdTransitionTime, DisplayGeneral(Options.TransitionTime));
  SetText(Form->EdDeltaFreq, DisplayGeneral(Options.DeltaFrequency));
  ShowTask(Form->CBLeftMouseButtonTask, Options.LeftMouseButtonTask);
  ShowTask(Form->CBRightMouseButtonTask, Options.RightMouseButtonTask);
  Form->ChBChangeFreq->setChecked(Options.ChangeFrequency);
  SetText(Form->EdStimulationFreq, DisplayGeneral(Options.StimulationFrequency));
  SetText(Form->EdStimulationTime, DisplayGeneral(Options.StimulationTime));
  SetText(Form->EdStimulationVolume, DisplayGeneral(Options.StimulationVolume));
}

int32_t TFrmOptions::ReadSettings() {
  SetText(Form->EdTempFolder, NormalizeFolderName(TextOf(Form->EdTempFolder)));
  SetText(Form->EdProtocolFolder, NormalizeFolderName(TextOf(Form->EdProtocolFolder)));

  Options.TempFolder = TextOf(Form->EdTempFolder);
  const int32_t FolderError = CheckFolder(Options.TempFolder, TempFolderDescription);
  SetText(Form->EdTempFolder, Options.TempFolder);
  if (FolderError != 0) return -1;

  Options.ProtocolFolder = TextOf(Form->EdProtocolFolder);

  if (!ReadNumber(Form->EdSoundDuration, Options.SoundDuration,
                  [](double V) { return V >= 0 && V <= 120; }))
    return Refuse("The sound duration must be a floating point number\rbetween 0 and 120.");
  if (Options.SoundDuration > 60)
    InfoBox("Sound Duration = " + FormatGeneral(Options.SoundDuration) +
                "s\r\rLong calculation times expected!",
            "Warning");

  if (!ReadNumber(Form->EdTransitionTime, Options.TransitionTime,
                  [this](double V) { return V >= 0 && V <= Options.SoundDuration / 2; }))
    return Refuse(
        "The transition time must be a floating point number\r"
        "between 0 and the half sound duration.");

  Options.AutoSoundDuration = Form->ChBAutoSoundDuration->isChecked();

  if (!ReadNumber(Form->EdDeltaFreq, Options.DeltaFrequency, [](double V) { return V > 0; }))
    return Refuse("Delta Frequency must be a positive floating point number");

  Options.LeftMouseButtonTask = TaskOf(Form->CBLeftMouseButtonTask);
  Options.RightMouseButtonTask = TaskOf(Form->CBRightMouseButtonTask);
  Options.ChangeFrequency = Form->ChBChangeFreq->isChecked();

  if (!ReadNumber(Form->EdStimulationFreq, Options.StimulationFrequency,
                  [](double V) { return V > MinFrequency; }))
    return Refuse("Stimulation Frequency must be a floating point number > " +
                  DisplayGeneral(MinFrequency));
  if (Options.StimulationFrequency >= MaxFrequency)
    return Refuse(FrequencyTooHighText("Stimulation Frequency"));

  if (!ReadNumber(Form->EdStimulationTime, Options.StimulationTime, [](double V) { return V > 0; }))
    return Refuse("Stimulation Time must be a positive floating point number");

  if (!ReadNumber(Form->EdStimulationVolume, Options.StimulationVolume,
                  [](double V) { return V > 0 && V <= 1; }))
    return Refuse("Stimulation Volume must be a floating point number between 0 and 1");

  return 0;
}

void TFrmOptions::BtOKClick() {
  if (ReadSettings() == 0) accept();
}

void TFrmOptions::BtCancelClick() { reject(); }
