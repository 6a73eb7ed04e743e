// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/ReportDocument.h"

#include <QBuffer>
#include <QLocale>
#include <QPageLayout>
#include <QPdfWriter>
#include <algorithm>
#include <ctime>
#include <functional>

#include "analysis/PeakReport.h"
#include "protocol/BeatFinderLine.h"
#include "protocol/ConditionsLine.h"
#include "report/EvidenceFigures.h"
#include "report/PdfDocumentInfo.h"
#include "report/ReportSummary.h"
#include "report/ResultsFigures.h"
#include "report/SpectrumFigure.h"
#include "support/Paths.h"
#include "widgets/PlotWidget.h"
#include "widgets/QtText.h"

namespace {

const QString Title = QStringLiteral("Low-frequency noise: report of measurements");
const QString Subject = QStringLiteral(
    "A low-frequency hum: the frequencies matched by ear, the spectra and third-octave band levels "
    "of recordings against the low-frequency criteria, and the hum diary");
// A figure's size on the page in points of the document, and the pixels per point.
const QSize FigureSize(600, 320);
constexpr qreal FigureScale = 2.5;

QString Escaped(const std::string& Text) { return QtText(Text).toHtmlEscaped(); }
QString FileName(const std::string& Path) { return Escaped(ExtractName(Path)); }
QString Paragraph(const QString& Html) { return "<p>" + Html + "</p>\n"; }
QString Heading(const QString& Text, int Level = 2) {
  return QStringLiteral("<h%1>%2</h%1>\n").arg(Level).arg(Text.toHtmlEscaped());
}

// The look of the tables and their cells, in the HTML file and the PDF alike.
const QString StyleSheet = QStringLiteral(
    "table { border-collapse: collapse; }\n"
    "th, td { border: 1px solid gray; padding: 3px; text-align: right; }\n"
    "th { text-align: center; }\n"
    "td.name { text-align: left; }\n"
    "td.marked { background-color: #f6c8c8; font-weight: bold; }\n");

// The most rows of a table below its header: about three pages, so that a long diary or
// protocol keeps the report a document one reads (and one that is laid out in seconds).
constexpr int MaxTableRows = 100;

// A table: the first row is the header; Marked says which cells to mark (excess). Of more
// than MaxTableRows rows the first are shown, with a note saying how many there are.
QString Table(const QList<QStringList>& Rows, const std::function<bool(int Row, int Column)>& Marked = {}) {
  QString Html = "<table>\n";
  const qsizetype Shown = std::min<qsizetype>(Rows.size(), MaxTableRows + 1);
  for (qsizetype R = 0; R < Shown; ++R) {
    Html += "<tr>";
    for (int C = 0; C < Rows[R].size(); ++C) {
      const QString Cell = Rows[R][C].toHtmlEscaped();
      if (R == 0)
        Html += "<th>" + Cell + "</th>";
      else if (Marked && Marked(static_cast<int>(R - 1), C))
        Html += "<td class=\"marked\">" + Cell + "</td>";
      else
        Html += (C == 0 ? QStringLiteral("<td class=\"name\">") : QStringLiteral("<td>")) + Cell + "</td>";
    }
    Html += "</tr>\n";
  }
  Html += "</table>\n";
  if (Shown < Rows.size())
    Html += Paragraph(QStringLiteral("The first %1 of %2 rows; the others are left out, so that the report stays a few "
                                     "pages long. The file holds them all.")
                          .arg(MaxTableRows)
                          .arg(Rows.size() - 1));
  return Html;
}

QImage Figure(const std::function<void(TPlotWidget&)>& Draw) {
  TPlotWidget Plot;
  Plot.setLocale(QLocale::c());
  Plot.resize(FigureSize);
  Draw(Plot);
  return Plot.renderImage(FigureSize, FigureScale);
}

// "2026-12-16 23:00:00" plus Seconds, in the same form.
std::string ClockAfter(const ClockTime& Start, double Seconds) {
  std::tm Time{};
  Time.tm_year = Start.Year - 1900;
  Time.tm_mon = Start.Month - 1;
  Time.tm_mday = Start.Day;
  Time.tm_hour = Start.Hour;
  Time.tm_min = Start.Minute;
  Time.tm_sec = Start.Second + static_cast<int>(Seconds);
  Time.tm_isdst = -1;
  std::mktime(&Time);
  return ClockTime{Time.tm_year + 1900, Time.tm_mon + 1, Time.tm_mday, Time.tm_hour, Time.tm_min, Time.tm_sec}.Text();
}

QString PeriodSection(const ReportMaterial& Material) {
  QString Html = Heading("Period");
  QStringList Lines;
  for (const RecordingMaterial& Recording : Material.Recordings) {
    const RecordingEvidence& E = Recording.Evidence;
    Lines << FileName(Recording.Path) + ": " +
                 (E.Start ? Escaped(E.Start->Text() + " to " + ClockAfter(*E.Start, E.Seconds))
                          : QStringLiteral("start not known")) +
                 " (" + Escaped(FixedPoint(E.Seconds / 60, 1)) + " minutes).";
  }
  for (const NamedProtocol& Protocol : Material.Protocols) {
    const std::vector<ProtocolMatch>& Matches = Protocol.Content.Matches;
    QString Line = FileName(Protocol.Name) + ": ";
    if (!Protocol.Content.Date.empty()) Line += Escaped(Protocol.Content.Date) + ", ";
    Line += Matches.empty() ? QStringLiteral("no matches.")
                            : QStringLiteral("%1 matches from %2 to %3.")
                                  .arg(Matches.size())
                                  .arg(Escaped(ClockTimeText(Protocol.Content.ClockSecondsOf(Matches.front()))),
                                       Escaped(ClockTimeText(Protocol.Content.ClockSecondsOf(Matches.back()))));
    Lines << Line;
  }
  if (Lines.isEmpty()) Lines << QStringLiteral("Neither recordings nor protocols were given.");
  return Html + Paragraph(Lines.join("<br>"));
}

QString EquipmentSection(const ReportMaterial& Material) {
  const ReportRequest& R = Material.Request;
  QString Html = Heading("Equipment and calibration");
  Html += Paragraph("Equipment: " + (R.Equipment.empty() ? QStringLiteral("not stated") : Escaped(R.Equipment)) + ".");
  const std::optional<double>& Calibration = Material.CalibrationDb;
  Html += Paragraph(Calibration
                        ? "Calibration: a sine at full scale (0 dBFS) reads " + Escaped(FixedPoint(*Calibration, 2)) +
                              " dB SPL" + (R.CalibrationDb ? QString() : QStringLiteral(" (the microphone's sensitivity)")) +
                              "; levels are in dB SPL."
                        : QStringLiteral("Calibration: none; levels are relative to full scale (dBFS)."));
  if (const std::optional<MicrophoneMaterial>& Microphone = Material.Microphone) {
    const MicrophoneResponse& File = *Microphone->Response;
    Html += Paragraph("Microphone response: " + Escaped(File.Path) + " (first line: " + Escaped(File.FirstLine) +
                      "; SHA-256 " + Escaped(Microphone->Sha256) + "), from " + Escaped(FixedPoint(File.LowestHz(), 1)) +
                      " to " + Escaped(FixedPoint(File.HighestHz(), 1)) +
                      " Hz; the spectra are corrected bin by bin, the bands at their mid frequencies.");
  }
  for (const RecordingMaterial& Recording : Material.Recordings)
    Html += Paragraph(FileName(Recording.Path) + ": " + Escaped(FixedPoint(Recording.Analysis.SampleRate, 0)) +
                      " Hz sample rate, spectrum resolution " +
                      Escaped(FixedPoint(Recording.Analysis.Spectrum.ResolutionHz, 3)) + " Hz" +
                      (Recording.InputDevice.empty() ? QString() : ", recorded from " + Escaped(Recording.InputDevice)) +
                      ".");
  return Html;
}

// The statistics in the order a reader weighs them: the median and its octave first,
// then the mean and spread of all matches, which an octave error pulls; the headings that
// would leave it open which matches they count say so.
struct StatisticsRow {
  const char* Key;
  const char* Heading;  // nullptr: the column's own
};
const StatisticsRow StatisticsRows[] = {
    {"file", nullptr},
    {"median_hz", nullptr},
    {"folded_median_hz", "Folded into the median's octave: median / Hz"},
    {"in_octave", "In the median's octave"},
    {"octave_up", "An octave up"},
    {"octave_down", "An octave down"},
    {"other", "Other"},
    {"count", "All matches"},
    {"mean_hz", "Mean of all matches / Hz"},
    {"sd_hz", "SD of all matches / Hz"},
    {"iqr_hz", "IQR of all matches / Hz"},
    {"min_hz", "Lowest match / Hz"},
    {"max_hz", "Highest match / Hz"},
    {"octave_checks", nullptr},
    {"not_middle", nullptr},
    {"skipped_lines", nullptr},
};

// True when every protocol says its frequency was hidden for all its matches.
bool AllBlind(const std::vector<NamedProtocol>& Protocols) {
  for (const NamedProtocol& Protocol : Protocols) {
    const std::vector<ProtocolConditions>& Conditions = Protocol.Content.Conditions;
    if (Conditions.empty()) return false;
    for (const ProtocolConditions& Held : Conditions)
      if (!Held.FrequencyHidden) return false;
  }
  return true;
}

// How each protocol's matches were made, as it says.
QString ConditionsParagraph(const std::vector<NamedProtocol>& Protocols) {
  QStringList Lines;
  for (const NamedProtocol& Protocol : Protocols) {
    QStringList Held;
    for (const ProtocolConditions& Conditions : Protocol.Content.Conditions) Held << Escaped(ConditionsText(Conditions));
    Lines << FileName(Protocol.Name) + ": " +
                 (Held.isEmpty() ? QStringLiteral("the protocol does not say whether the frequency was hidden")
                                 : Held.join("; then ")) +
                 ".";
  }
  return Paragraph("While matching: " + Lines.join("<br>"));
}

QString ProtocolSection(const ReportMaterial& Material,
                        const std::function<QString(const QImage&, const QString&)>& AddFigure) {
  if (Material.Protocols.empty()) return {};
  // Blind only where the protocols show it.
  QString Html = Heading(AllBlind(Material.Protocols) ? "Matches by ear (blind protocol)" : "Matches by ear");
  Html += ConditionsParagraph(Material.Protocols);
  const std::vector<ResultsRow> Rows = MakeResultsTable(Material.Protocols);
  // One column per file and one for all of them, one row per figure.
  QList<QStringList> Cells;
  for (const StatisticsRow& Wanted : StatisticsRows) {
    const auto Column = std::find_if(ResultsColumns().begin(), ResultsColumns().end(),
                                     [&](const ResultsColumn& Each) { return Each.Key == Wanted.Key; });
    QStringList Row{QtText(Wanted.Heading ? Wanted.Heading : Column->Heading)};
    for (size_t R = 0; R < Rows.size(); ++R) {
      const std::string Cell = Column->Cell(Rows[R]);
      Row << QtText(Column->IsText && R + 1 < Rows.size() ? ExtractName(Cell) : Cell);
    }
    Cells << Row;
  }
  Html += Table(Cells);
  Html += Paragraph("Every match over time, one colour per protocol, with the median and the interquartile range of "
                    "the matches in the median's octave; then how many matches lie in the median's octave and an "
                    "octave above or below it.");
  Html += AddFigure(Figure([&](TPlotWidget& Plot) { ResultsFigures::DrawMatches(Plot, Material.Protocols, Rows.back()); }),
                    QStringLiteral("The matches by ear over time, with their median and interquartile range"));
  Html += AddFigure(Figure([&](TPlotWidget& Plot) { ResultsFigures::DrawHistogram(Plot, Material.Protocols, Rows.back()); }),
                    QStringLiteral("A histogram of the matches by ear, those an octave off marked"));
  return Html;
}

QString OctaveCheckSection(const ReportMaterial& Material) {
  QList<QStringList> Cells{{"File", "Time", "A", "B", "C", "Chosen", "Against the middle tone"}};
  for (const NamedProtocol& Protocol : Material.Protocols)
    for (const OctaveCheck& Check : Protocol.Content.OctaveChecks) {
      static const char* const Choices[] = {"middle", "higher", "lower", "none matched"};
      QStringList Row{QtText(ExtractName(Protocol.Name)), QtText(Check.Time)};
      for (const double Tone : Check.Tones) Row << QtText(FixedPoint(Tone, 2)) + " Hz";
      Row << QtText(AnswerName(Check.Answer)) << Choices[static_cast<int>(ChoiceOf(Check))];
      Cells << Row;
    }
  if (Cells.size() == 1) return {};
  return Heading("Octave checks") +
         Paragraph("Three tones an octave apart, the middle one the match; the listener chose the one that "
                   "sounds like the hum.") +
         Table(Cells);
}

// What the beat finder found, as the protocols hold it.
QString BeatFinderSection(const ReportMaterial& Material) {
  QList<QStringList> Cells{{"File", "Time", "Centre", "Result", "Offset"}};
  for (const NamedProtocol& Protocol : Material.Protocols)
    for (const std::string& Line : Protocol.Content.BeatFinderLines) {
      QStringList Row{QtText(ExtractName(Protocol.Name))};
      for (const std::string& Field : BeatFinderFields(Line)) Row << QtText(Field);
      Cells << Row;
    }
  if (Cells.size() == 1) return {};
  return Heading("Beat finder") +
         Paragraph("A steady tone a fraction of a hertz beside the hum, moved until its slow beats with the hum "
                   "stopped: there the tone equals the hum. Beats arise only where both are sounds in the air; none "
                   "at any offset points to a hum that is not a sound in the room.") +
         Table(Cells);
}

// Whether the entry lies within a recording whose start is known.
bool InARecording(const DiaryEntry& Entry, const ReportMaterial& Material) {
  for (const RecordingMaterial& Recording : Material.Recordings) {
    if (!Recording.Agreement) continue;
    const double Offset = static_cast<double>(Entry.UtcSeconds) - Recording.StartUtcSeconds;
    if (Offset >= 0 && Offset <= Recording.Evidence.Seconds) return true;
  }
  return false;
}

// The diary's entries within the recordings, in the order of the file, and how many lie outside.
QString DiarySection(const ReportMaterial& Material) {
  if (!Material.Diary) return {};
  const DiaryContents& Diary = *Material.Diary;
  QList<QStringList> Cells{{"Time", "Heard", "Place", "Note"}};
  for (const DiaryEntry& Entry : Diary.Entries)
    if (InARecording(Entry, Material))
      Cells << QStringList{QtText(FormatDiaryTime(Entry.UtcSeconds, Entry.UtcOffsetMinutes)),
                           QtText(LoudnessName(Entry.Loudness)), QtText(Entry.Place), QtText(Entry.Note)};
  const qsizetype Inside = Cells.size() - 1;
  const qsizetype Outside = static_cast<qsizetype>(Diary.Entries.size()) - Inside;
  QString Html = Heading("Hum diary");
  Html += Paragraph(QStringLiteral("%1 entries in %2").arg(Diary.Entries.size()).arg(FileName(*Material.Request.Diary)) +
                    (Diary.SkippedLines > 0 ? QStringLiteral("; %1 lines not understood and left out.").arg(Diary.SkippedLines)
                                            : QStringLiteral(".")) +
                    QStringLiteral(" %1 of them lie within the recordings and are listed here; %2 lie outside them "
                                   "(or no recording's start is known) and are only counted.")
                        .arg(Inside)
                        .arg(Outside) +
                    " Loudness as noted: 0 not heard, 1 faint to 5 very loud.");
  return Html + (Inside > 0 ? Table(Cells) : QString());
}

// Per band: how its per-minute levels follow the diary.
QString AgreementTable(const DiaryAgreement& Agreement, const QString& Unit) {
  const auto Value = [](const std::optional<double>& Number, int Decimals) {
    return Number ? QtText(FixedPoint(*Number, Decimals)) : QString();
  };
  QList<QStringList> Cells{{"Band (Hz)", "r", "r heard / not", "Leq heard", "Leq not heard", "Why empty"}};
  for (size_t B = 0; B < Agreement.Bands.size(); ++B) {
    const BandAgreement& Band = Agreement.Bands[B];
    Cells << QStringList{QtText(HumBands()[B].Label()), Value(Band.R, 2), Value(Band.PointBiserial, 2),
                         Value(Band.LeqHeardDb, 1), Value(Band.LeqNotHeardDb, 1), QtText(Band.Reason)};
  }
  return Paragraph("Per band: the correlation r of the levels of each minute with the loudness noted in the diary "
                   "(held until the next entry), the same for heard or not, and the Leq (" + Unit.toHtmlEscaped() +
                   ") over the minutes heard and not heard.") +
         Table(Cells, [&](int Row, int Column) { return Column == 1 && Agreement.BestBand == static_cast<size_t>(Row); });
}

QString Sentences(const std::vector<std::string>& List) {
  QString Html;
  for (const std::string& Sentence : List) Html += Paragraph(Escaped(Sentence));
  return Html;
}

}  // namespace

ReportDocument::ReportDocument(const ReportMaterial& Material, const std::string& Version)
    : Creator("Veltrone " + QtText(Version)), Text(std::make_unique<QTextDocument>()) {
  const ReportRequest& R = Material.Request;
  QString Html = "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>" +
                 Title.toHtmlEscaped() + "</title>\n<style>\n" + StyleSheet + "</style>\n</head>\n<body>\n";
  Html += "<h1>" + Title.toHtmlEscaped() + "</h1>\n";
  const DiaryTime Made = DiaryTimeNow();
  Html += Paragraph("Made with Veltrone " + Escaped(Version) + " on " +
                    Escaped(FormatDiaryTime(Made.UtcSeconds, Made.UtcOffsetMinutes)) + ".");
  if (!R.Name.empty() || !R.Address.empty()) {
    Html += Heading("Who and where");
    if (!R.Name.empty()) Html += Paragraph("Name: " + Escaped(R.Name));
    if (!R.Address.empty()) Html += Paragraph("Address: " + Escaped(R.Address).replace("\n", "<br>"));
  }
  Html += Heading("Summary") + Sentences(SummarySentences(Material));
  Html += PeriodSection(Material);
  Html += EquipmentSection(Material);
  Html += ProtocolSection(Material, [this](const QImage& Image, const QString& Alt) { return AddFigure(Image, Alt); });
  Html += OctaveCheckSection(Material);
  Html += BeatFinderSection(Material);

  const std::optional<BandExcess> Largest = LargestExcess(Material);
  for (size_t I = 0; I < Material.Recordings.size(); ++I) {
    const RecordingMaterial& Recording = Material.Recordings[I];
    const RecordingEvidence& Evidence = Recording.Evidence;
    Html += Heading("Recording " + QtText(ExtractName(Recording.Path)));
    Html += Paragraph("The spectrum from " + QString::number(SpectrumFigure::FromHz) + " to " +
                      QString::number(SpectrumFigure::ToHz) + " Hz with its peaks (the mains frequencies marked faintly).");
    Html += AddFigure(Figure([&](TPlotWidget& Plot) {
      SpectrumFigure::SetUp(Plot);
      SpectrumFigure::Draw(Plot, Recording.Analysis.Spectrum, false, false);
      SpectrumFigure::MarkPeaks(Plot, Recording.Analysis.Peaks, false);
    }), "The spectrum of " + QtText(ExtractName(Recording.Path)) + " with its peaks");
    QList<QStringList> Peaks{{"Peak", "Level", "Prominence"}};
    for (size_t P = 0; P < Recording.Analysis.Peaks.size(); ++P) {
      const SpectrumPeak& Peak = Recording.Analysis.Peaks[P];
      Peaks << QStringList{SpectrumFigure::PeakName(Peak, static_cast<int>(P), false),
                           QtText(FixedPoint(Peak.LevelDbfs, 1)) + " dBFS", QtText(FixedPoint(Peak.ProminenceDb, 1)) + " dB"};
    }
    if (Peaks.size() > 1) Html += Table(Peaks);
    for (const std::string& Note : Recording.Analysis.Notes) Html += Paragraph(Escaped(Note));

    Html += Heading("Third-octave band levels against the criteria", 3);
    QList<QStringList> Bands{EvidenceFigures::ColumnHeadings()};
    for (const EvidenceFigures::BandRow& Row : EvidenceFigures::BandRows(&Evidence))
      Bands << QStringList(Row.begin(), Row.end());
    Html += Table(Bands, [&](int Row, int Column) {
      return Column == EvidenceFigures::AboveReference && !Bands[Row + 1][Column].isEmpty();
    });
    Html += Paragraph(EvidenceFigures::TableNote(&Evidence).toHtmlEscaped() +
                      " Bands above the UK curve are marked.");
    std::optional<size_t> Band;
    if (Largest && Largest->Recording == I)
      Band = Largest->Band;
    else if (!Recording.Analysis.Peaks.empty())
      Band = HumBandOf(Recording.Analysis.Peaks.front().FrequencyHz);
    if (Band) {
      Html += Paragraph("The " + QtText(HumBands()[*Band].Label()) + " Hz band over time" +
                        (Evidence.Scale.Calibrated() ? QStringLiteral(", with the UK reference curve.") : QStringLiteral(".")));
      Html += AddFigure(Figure([&](TPlotWidget& Plot) {
        EvidenceFigures::DrawBandLevels(Plot, &Evidence, *Band, Evidence.Start);
      }), "The levels of the " + QtText(HumBands()[*Band].Label()) + " Hz band of " +
          QtText(ExtractName(Recording.Path)) + " over time");
    }
  }

  Html += DiarySection(Material);
  for (const RecordingMaterial& Recording : Material.Recordings) {
    if (!Recording.Agreement || Recording.Agreement->Minutes.empty()) continue;
    const DiaryAgreement& Agreement = *Recording.Agreement;
    const size_t Band = Agreement.BestBand.value_or(HumBandOf(40).value_or(0));
    const QString Unit = EvidenceFigures::Unit(&Recording.Evidence);
    Html += Heading("The diary and the levels of " + QtText(ExtractName(Recording.Path)), 3);
    Html += Paragraph(QStringLiteral("%1 diary entries fall within the recording. The %2 Hz band second by second "
                                     "and minute by minute, with the diary's entries marked: the loudness noted "
                                     "in red, \"not heard\" in blue.")
                          .arg(Agreement.EntriesInside)
                          .arg(QtText(HumBands()[Band].Label())));
    Html += AddFigure(Figure([&](TPlotWidget& Plot) {
      EvidenceFigures::DrawBandLevels(Plot, &Recording.Evidence, Band, Recording.Evidence.Start);
      EvidenceFigures::DrawDiaryMarks(Plot, Recording.Evidence, Agreement, Material.Diary->Entries, Band,
                                      Recording.StartUtcSeconds);
    }), "The levels of the " + QtText(HumBands()[Band].Label()) + " Hz band of " +
        QtText(ExtractName(Recording.Path)) + " over time, with the diary's entries marked");
    Html += AgreementTable(Agreement, Unit);
  }
  Html += Heading("What the measurement can and cannot show") + Sentences(LimitSentences(Material));
  Html += "</body>\n</html>\n";
  Source = Html;

  QFont Font = Text->defaultFont();
  Font.setPointSizeF(9.5);
  // Without ligatures, so that the PDF's text reads back as it was written (".flac").
  Font.setStyleStrategy(QFont::PreferNoShaping);
  Text->setDefaultFont(Font);
  Text->setMetaInformation(QTextDocument::DocumentTitle, Title);
  for (const auto& [Name, Image] : Figures) Text->addResource(QTextDocument::ImageResource, QUrl(Name), Image);
  Text->setHtml(Html);
}

QString ReportDocument::AddFigure(const QImage& Image, const QString& Alt) {
  const QString Name = QStringLiteral("figure-%1.png").arg(Figures.size() + 1);
  Figures.append({Name, Image});
  return QStringLiteral("<p><img src=\"%1\" width=\"%2\" height=\"%3\" alt=\"%4\"></p>\n")
      .arg(Name)
      .arg(FigureSize.width())
      .arg(FigureSize.height())
      .arg(Alt.toHtmlEscaped());
}

QByteArray ReportDocument::Html() const {
  QString Html = Source;
  for (const auto& [Name, Image] : Figures) {
    QByteArray Png;
    QBuffer Buffer(&Png);
    Buffer.open(QIODevice::WriteOnly);
    Image.save(&Buffer, "PNG");
    Html.replace("src=\"" + Name + "\"", "src=\"data:image/png;base64," + QString::fromLatin1(Png.toBase64()) + "\"");
  }
  return Html.toUtf8();
}

QByteArray ReportDocument::Pdf() const {
  QByteArray Bytes;
  QBuffer Buffer(&Bytes);
  Buffer.open(QIODevice::WriteOnly);
  {
    QPdfWriter Writer(&Buffer);
    // No margins of the writer's own: the document's print adds its margin of 2 cm.
    Writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
                                     QPageLayout::Millimeter));
    Writer.setResolution(300);
    Writer.setTitle(Title);
    Writer.setCreator(Creator);
    Text->print(&Writer);
  }
  return WithDocumentInfo(Bytes, {Subject, QStringLiteral("en")});
}
