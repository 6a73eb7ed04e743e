// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/FrmDiary.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "diary/DiaryFile.h"
#include "settings/DiarySettings.h"
#include "support/MessageBoxes.h"
#include "support/Paths.h"
#include "support/UserDialogs.h"
#include "widgets/HelpViewer.h"
#include "widgets/PlotWidget.h"
#include "widgets/QtText.h"

namespace {

const char* const Caption = "Hum diary";
const char* const DiaryFilter = "Hum diary|*.tsv|All files|*";

// The table's columns.
enum Column { Time, Heard, Place, NoteColumn, ColumnCount };

// "23:05" or, for a diary over more than a day, "12-16 23:05": the local time noted.
QString ClockText(std::int64_t UtcSeconds, int OffsetMinutes, bool WithDate) {
  const std::string Text = FormatDiaryTime(UtcSeconds, OffsetMinutes);
  return QtText(WithDate ? Text.substr(5, 5) + " " + Text.substr(11, 5) : Text.substr(11, 5));
}

// The loudness typed into the table: a digit 0 to 5 at the start, or "not heard".
std::optional<int> ParseLoudness(const std::string& Typed) {
  const std::string Text = TrimBlanks(Typed);
  if (!Text.empty() && Text[0] >= '0' && Text[0] <= '0' + LoudestHeard) return Text[0] - '0';
  std::string Lower = Text;
  std::transform(Lower.begin(), Lower.end(), Lower.begin(), [](unsigned char C) { return std::tolower(C); });
  if (Lower.starts_with("not")) return NotHeard;
  return std::nullopt;
}

}  // namespace

TFrmDiary::TFrmDiary(std::string IniFileName, std::string ProtocolFolder, QWidget* Parent)
    : QWidget(Parent, Qt::Window), IniFileName(std::move(IniFileName)), ProtocolFolder(std::move(ProtocolFolder)) {
  setObjectName("FrmDiary");
  setWindowTitle(tr("Hum diary"));
  Path = DiarySettings(this->IniFileName).DiaryFile(this->ProtocolFolder);
  BuildForm();
  HelpViewer::SetHelpContext(this, 123);
  resize(760, 640);
}

void TFrmDiary::BuildForm() {
  EdDiaryFile = new QLineEdit(this);
  EdDiaryFile->setObjectName("EdDiaryFile");
  EdDiaryFile->setAccessibleName(tr("Diary file"));
  EdDiaryFile->setReadOnly(true);
  BtChooseDiary = new QPushButton(tr("&Choose…"), this);
  BtChooseDiary->setObjectName("BtChooseDiary");
  CbPlace = new QComboBox(this);
  CbPlace->setObjectName("CbPlace");
  CbPlace->setEditable(true);
  CbPlace->setMinimumWidth(180);
  CbPlace->setInsertPolicy(QComboBox::NoInsert);
  for (const std::string& Place : DiarySettings(IniFileName).Places()) CbPlace->addItem(QtText(Place));
  CbPlace->lineEdit()->setMaxLength(static_cast<int>(MaxDiaryTextBytes / 4));
  CbPlace->lineEdit()->setPlaceholderText(tr("e.g. bedroom"));
  EdNote = new QLineEdit(this);
  EdNote->setObjectName("EdNote");
  EdNote->setMaxLength(static_cast<int>(MaxDiaryTextBytes / 4));
  EdNote->setPlaceholderText(tr("optional, e.g. heating off, windows shut"));
  LbNoted = new QLabel(this);
  LbNoted->setObjectName("LbNoted");
  LbNoted->setTextInteractionFlags(Qt::TextSelectableByMouse);

  auto* Buttons = new QHBoxLayout;
  for (int Loudness = NotHeard; Loudness <= LoudestHeard; ++Loudness) {
    // Alt and the loudness's digit, or Alt+H for "Not heard".
    const QString Name = QtText(LoudnessName(Loudness));
    auto* Button = new QPushButton(Loudness == NotHeard ? QString(Name).replace(u'h', QStringLiteral("&h"))
                                                        : QStringLiteral("&") + Name,
                                   this);
    Button->setObjectName(QStringLiteral("BtLoudness%1").arg(Loudness));
    Button->setMinimumHeight(48);
    Button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    Button->setToolTip(Loudness == NotHeard ? tr("Note now that the hum is not heard")
                                            : tr("Note now that the hum is heard this loud"));
    connect(Button, &QPushButton::clicked, this, [this, Loudness] { Note(Loudness); });
    Buttons->addWidget(Button);
    BtLoudness[static_cast<size_t>(Loudness)] = Button;
  }

  TwDiary = new QTableWidget(0, ColumnCount, this);
  TwDiary->setObjectName("TwDiary");
  TwDiary->setAccessibleName(tr("Diary entries"));
  TwDiary->setHorizontalHeaderLabels({tr("Time"), tr("Heard"), tr("Place"), tr("Note")});
  TwDiary->verticalHeader()->setVisible(false);
  TwDiary->setSelectionBehavior(QAbstractItemView::SelectRows);
  TwDiary->setSelectionMode(QAbstractItemView::SingleSelection);
  TwDiary->horizontalHeader()->setStretchLastSection(true);
  TwDiary->setToolTip(tr("Double-click a cell to correct it; the diary file is saved at once. "
                         "Heard: 0 (not heard) to 5 (very loud)."));
  BtDeleteEntry = new QPushButton(tr("&Delete entry"), this);
  BtDeleteEntry->setObjectName("BtDeleteEntry");
  PlDiary = new TPlotWidget(this);
  PlDiary->setObjectName("PlDiary");

  auto* File = new QHBoxLayout;
  auto* LbFile = new QLabel(tr("Diary &file:"), this);
  LbFile->setBuddy(BtChooseDiary);
  File->addWidget(LbFile);
  File->addWidget(EdDiaryFile, 1);
  File->addWidget(BtChooseDiary);
  auto* Where = new QHBoxLayout;
  auto* LbPlace = new QLabel(tr("&Place:"), this);
  LbPlace->setBuddy(CbPlace);
  auto* LbNote = new QLabel(tr("&Note:"), this);
  LbNote->setBuddy(EdNote);
  Where->addWidget(LbPlace);
  Where->addWidget(CbPlace);
  Where->addWidget(LbNote);
  Where->addWidget(EdNote, 1);
  auto* Question = new QLabel(tr("The hum now:"), this);
  auto* Table = new QWidget(this);
  auto* TableLayout = new QVBoxLayout(Table);
  TableLayout->setContentsMargins(0, 0, 0, 0);
  TableLayout->addWidget(TwDiary, 1);
  auto* TableButtons = new QHBoxLayout;
  TableButtons->addStretch();
  TableButtons->addWidget(BtDeleteEntry);
  TableLayout->addLayout(TableButtons);
  auto* Views = new QSplitter(Qt::Vertical, this);
  Views->addWidget(Table);
  Views->addWidget(PlDiary);
  auto* Layout = new QVBoxLayout(this);
  Layout->addLayout(File);
  Layout->addLayout(Where);
  Layout->addWidget(Question);
  Layout->addLayout(Buttons);
  Layout->addWidget(LbNoted);
  Layout->addWidget(Views, 1);

  connect(BtChooseDiary, &QPushButton::clicked, this, &TFrmDiary::ChooseFile);
  connect(BtDeleteEntry, &QPushButton::clicked, this, &TFrmDiary::DeleteEntry);
  connect(TwDiary, &QTableWidget::itemChanged, this, &TFrmDiary::CellEdited);
  SetText(EdDiaryFile, Path);
}

void TFrmDiary::showEvent(QShowEvent* Event) {
  QWidget::showEvent(Event);
  if (!Event->spontaneous()) Reload();
}

void TFrmDiary::Reload() {
  SetText(EdDiaryFile, Path);
  Entries.clear();
  SkippedLines = 0;
  Unreadable.reset();
  LbNoted->clear();
  if (IsExistingFile(Path)) {
    Result<DiaryContents> Read = ReadDiary(Path);
    if (!Read.Ok()) {
      Unreadable = Read.Problem();
      LbNoted->setText(QtText(BoxTextWithLineBreaks(Read.Problem().Text)).replace('\n', ' '));
    } else {
      Entries = std::move(Read.Value().Entries);
      SkippedLines = Read.Value().SkippedLines;
      if (SkippedLines > 0)
        LbNoted->setText(tr("%n line(s) of the diary not understood and skipped.", nullptr,
                            static_cast<int>(SkippedLines)));
    }
  }
  ShowEntries();
}

void TFrmDiary::Note(int Loudness) {
  // A file that is there but no diary (another file chosen by mistake) is left alone.
  if (ShowFailure(Unreadable)) return;
  const DiaryTime Now = DiaryTimeNow();
  const DiaryEntry Entry{Now.UtcSeconds, Now.UtcOffsetMinutes, Loudness,
                         TrimBlanks(BytesOf(CbPlace->currentText())), BytesOf(EdNote->text())};
  if (const Outcome Problem = AppendDiaryEntry(Path, Entry)) {
    LbNoted->setText(tr("Not noted: the diary could not be written."));
    ShowFailure(Problem);
    return;
  }
  if (!DiarySettings(IniFileName).RememberPlace(Entry.Place))
    ErrorBox("The place could not be remembered in\r\r" + IniFileName, Caption);
  if (!Entry.Place.empty()) {
    const QString Place = QtText(Entry.Place);
    CbPlace->removeItem(CbPlace->findText(Place));
    CbPlace->insertItem(0, Place);
    CbPlace->setCurrentIndex(0);
  }
  EdNote->clear();
  Entries.push_back(Entry);
  ShowEntries();
  const QString Where = Entry.Place.empty() ? QString() : tr(" in %1").arg(QtText(Entry.Place));
  LbNoted->setText(tr("Noted at %1: %2%3.")
                       .arg(ClockText(Entry.UtcSeconds, Entry.UtcOffsetMinutes, false),
                            QtText(LoudnessName(Loudness)), Where));
}

void TFrmDiary::ChooseFile() {
  const std::optional<std::string> Chosen =
      CurrentUserDialogs().AskFileName({FileDialogKind::Save, "Hum diary file", DiaryFilter, Path, {}});
  if (!Chosen) return;
  const std::string Named = WithFilterExtension(*Chosen, DiaryFilter);
  if (RefusedAsNoFile(Named)) return;
  Path = Named;
  if (!DiarySettings(IniFileName).RememberDiaryFile(Path))
    ErrorBox("The diary file could not be remembered in\r\r" + IniFileName, Caption);
  Reload();
}

void TFrmDiary::ShowEntries() {
  Filling = true;
  TwDiary->setRowCount(static_cast<int>(Entries.size()));
  for (size_t Row = 0; Row < Entries.size(); ++Row) {
    const DiaryEntry& Entry = Entries[Row];
    const QString Cells[ColumnCount] = {QtText(FormatDiaryTime(Entry.UtcSeconds, Entry.UtcOffsetMinutes)),
                                        QtText(LoudnessName(Entry.Loudness)), QtText(Entry.Place),
                                        QtText(Entry.Note)};
    for (int C = 0; C < ColumnCount; ++C) TwDiary->setItem(static_cast<int>(Row), C, new QTableWidgetItem(Cells[C]));
  }
  TwDiary->resizeColumnToContents(Time);
  TwDiary->resizeColumnToContents(Heard);
  if (!Entries.empty()) TwDiary->scrollToBottom();
  Filling = false;
  BtDeleteEntry->setEnabled(!Entries.empty());
  ShowPlot();
}

void TFrmDiary::ShowPlot() {
  PlDiary->clearSeries();
  PlDiary->clearAnnotations();
  std::vector<DiaryEntry> ByTime = Entries;
  std::stable_sort(ByTime.begin(), ByTime.end(),
                   [](const DiaryEntry& A, const DiaryEntry& B) { return A.UtcSeconds < B.UtcSeconds; });
  // Hours since the local midnight before the first entry (in the offset of the last), so
  // that the ticks fall on whole hours.
  const int Offset = ByTime.empty() ? DiaryTimeNow().UtcOffsetMinutes : ByTime.back().UtcOffsetMinutes;
  const std::int64_t FirstLocal =
      (ByTime.empty() ? DiaryTimeNow().UtcSeconds : ByTime.front().UtcSeconds) + std::int64_t{Offset} * 60;
  const std::int64_t Midnight = FirstLocal - ((FirstLocal % 86400) + 86400) % 86400 - std::int64_t{Offset} * 60;
  const auto HoursOf = [Midnight](std::int64_t UtcSeconds) { return static_cast<double>(UtcSeconds - Midnight) / 3600; };
  const double First = ByTime.empty() ? HoursOf(DiaryTimeNow().UtcSeconds) : HoursOf(ByTime.front().UtcSeconds);
  const double Last = ByTime.empty() ? First + 1 : HoursOf(ByTime.back().UtcSeconds);
  const double Margin = std::max(0.1, (Last - First) / 20);
  const bool WithDate = Last - First >= 24;
  PlDiary->setAxis(TPlotWidget::Axis::X, PlotScale::Linear, First - Margin, Last + Margin,
                   WithDate ? tr("Date and time") : tr("Time of day"));
  PlDiary->setTickFormatter(TPlotWidget::Axis::X, [Midnight, Offset, WithDate](double Hours, int) {
    return ClockText(Midnight + static_cast<std::int64_t>(std::llround(Hours * 3600)), Offset, WithDate);
  });
  PlDiary->setAxis(TPlotWidget::Axis::Y, PlotScale::Linear, -0.5, LoudestHeard + 0.5,
                   tr("Heard (0 = not heard, 5 = very loud)"));
  QList<QPointF> Held, Heard, NotHeardPoints;
  for (size_t I = 0; I < ByTime.size(); ++I) {
    const double At = HoursOf(ByTime[I].UtcSeconds);
    const double Until = I + 1 < ByTime.size() ? HoursOf(ByTime[I + 1].UtcSeconds) : At;
    const double Loudness = ByTime[I].Loudness;
    Held.append({At, Loudness});
    Held.append({Until, Loudness});
    (ByTime[I].Heard() ? Heard : NotHeardPoints).append({At, Loudness});
  }
  PlDiary->addLineSeries(tr("held until the next entry"), Held, palette().text().color());
  PlDiary->addScatterSeries(tr("heard"), Heard, QColor(200, 40, 40));
  PlDiary->addScatterSeries(tr("not heard"), NotHeardPoints, QColor(40, 110, 200));
}

void TFrmDiary::CellEdited(QTableWidgetItem* Item) {
  if (Filling) return;
  const size_t Row = static_cast<size_t>(Item->row());
  if (Row >= Entries.size()) return;
  DiaryEntry Edited = Entries[Row];
  const std::string Typed = BytesOf(Item->text());
  switch (Item->column()) {
    case Time:
      if (const std::optional<DiaryTime> When = ParseDiaryTime(TrimBlanks(Typed))) {
        Edited.UtcSeconds = When->UtcSeconds;
        Edited.UtcOffsetMinutes = When->UtcOffsetMinutes;
      } else {
        ErrorBox("Not a time: " + Typed + "\r\rWrite it as 2026-12-16T23:05:00+01:00 (or without the offset for "
                 "this computer's local time).", Caption);
        return ShowEntries();
      }
      break;
    case Heard:
      if (const std::optional<int> Loudness = ParseLoudness(Typed)) {
        Edited.Loudness = *Loudness;
      } else {
        ErrorBox("Not a loudness: " + Typed + "\r\rWrite 0 (not heard) or 1 (faint) to 5 (very loud).", Caption);
        return ShowEntries();
      }
      break;
    case Place: Edited.Place = TrimBlanks(Typed); break;
    default: Edited.Note = Typed; break;
  }
  SaveCorrection({Entries[Row], Edited});
  ShowEntries();
}

void TFrmDiary::DeleteEntry() {
  const int Row = TwDiary->currentRow();
  if (Row < 0 || static_cast<size_t>(Row) >= Entries.size()) return;
  // A deleted entry cannot be brought back: asked first, No by default.
  const DiaryEntry& Doomed = Entries[static_cast<size_t>(Row)];
  std::string Described = FormatDiaryTime(Doomed.UtcSeconds, Doomed.UtcOffsetMinutes) + ", " + LoudnessName(Doomed.Loudness);
  if (!Doomed.Place.empty()) Described += ", " + Doomed.Place;
  if (!AskYesNo("Delete this entry from the diary?\r\r" + Described + "\r\rA deleted entry cannot be brought back.",
                Caption))
    return;
  SaveCorrection({Doomed, std::nullopt});
  ShowEntries();
}

void TFrmDiary::SaveCorrection(const DiaryCorrection& Correction) {
  // The lines not understood are not in the table: saving it would drop them.
  if (SkippedLines > 0 &&
      !AskYesNo(std::to_string(SkippedLines) + " line(s) of the diary\r\r" + Path +
                    "\r\rwere not understood; saving the change leaves them out.\r\rSave all the same?",
                Caption))
    return;
  Result<DiaryContents> Saved = CorrectDiary(Path, Correction);
  if (!Saved.Ok()) {
    ShowFailure(Saved.Problem());
    return Reload();
  }
  // With what others appended meanwhile.
  Entries = std::move(Saved.Value().Entries);
  SkippedLines = 0;
}
