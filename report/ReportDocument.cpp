#include "report/ReportDocument.h"

#include <QBuffer>
#include <QLocale>
#include <QPageLayout>
#include <QPdfWriter>
#include <ctime>
#include <functional>

#include "analysis/PeakReport.h"
#include "protocol/BeatFinderLine.h"
#include "report/EvidenceFigures.h"
#include "report/ReportSummary.h"
#include "report/ResultsFigures.h"
#include "report/SpectrumFigure.h"
#include "support/Paths.h"
#include "widgets/PlotWidget.h"
#include "widgets/QtText.h"

namespace {

const QString Title = QStringLiteral("Low-frequency noise: report of measurements");
// A figure's size on the page in points of the document, and the pixels per point.
const QSize FigureSize(600, 320);
constexpr qreal FigureScale = 2.5;

QString Escaped(const std::string& Text) { return QtText(Text).toHtmlEscaped(); }
QString FileName(const std::string& Path) { return Escaped(ExtractName(Path)); }
QString Paragraph(const QString& Html) { return "<p>" + Html + "</p>\n"; }
QString Heading(const QString& Text, int Level = 2) {
  return QStringLiteral("<h%1>%2</h%1>\n").arg(Level).arg(Text.toHtmlEscaped());
}

// A table: the first row is the header; Marked says which cells to mark (excess).
QString Table(const QList<QStringList>& Rows, const std::function<bool(int Row, int Column)>& Marked = {}) {
  QString Html = "<table border=\"1\" cellspacing=\"0\" cellpadding=\"3\" style=\"border-collapse: collapse\">\n";
  for (int R = 0; R < Rows.size(); ++R) {
    Html += "<tr>";
    for (int C = 0; C < Rows[R].size(); ++C) {
      const QString Cell = Rows[R][C].toHtmlEscaped();
      if (R == 0)
        Html += "<th>" + Cell + "</th>";
      else if (Marked && Marked(R - 1, C))
        Html += "<td align=\"right\" bgcolor=\"#f6c8c8\"><b>" + Cell + "</b></td>";
      else
        Html += QStringLiteral("<td align=\"%1\">").arg(C == 0 ? "left" : "right") + Cell + "</td>";
    }
    Html += "</tr>\n";
  }
  return Html + "</table>\n";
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

QString ProtocolSection(const ReportMaterial& Material, const std::function<QString(const QImage&)>& AddFigure) {
  if (Material.Protocols.empty()) return {};
  QString Html = Heading("Matches by ear (blind protocol)");
  const std::vector<ResultsRow> Rows = MakeResultsTable(Material.Protocols);
  // One column per file and one for all of them, one row per figure.
  QList<QStringList> Cells;
  for (const ResultsColumn& Column : ResultsColumns()) {
    QStringList Row{QtText(Column.Heading)};
    for (size_t R = 0; R < Rows.size(); ++R) {
      const std::string Cell = Column.Cell(Rows[R]);
      Row << QtText(Column.IsText && R + 1 < Rows.size() ? ExtractName(Cell) : Cell);
    }
    Cells << Row;
  }
  Html += Table(Cells);
  Html += Paragraph("Every match over time, one colour per protocol, with the median and the interquartile range of "
                    "the matches in the median's octave; then how many matches lie in the median's octave and an "
                    "octave above or below it.");
  Html += AddFigure(Figure([&](TPlotWidget& Plot) { ResultsFigures::DrawMatches(Plot, Material.Protocols, Rows.back()); }));
  Html += AddFigure(Figure([&](TPlotWidget& Plot) { ResultsFigures::DrawHistogram(Plot, Material.Protocols, Rows.back()); }));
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

// The diary's entries, in the order of the file.
QString DiarySection(const ReportMaterial& Material) {
  if (!Material.Diary) return {};
  const DiaryContents& Diary = *Material.Diary;
  QString Html = Heading("Hum diary");
  Html += Paragraph(QStringLiteral("%1 entries in %2").arg(Diary.Entries.size()).arg(FileName(*Material.Request.Diary)) +
                    (Diary.SkippedLines > 0 ? QStringLiteral("; %1 lines not understood and left out.").arg(Diary.SkippedLines)
                                            : QStringLiteral(".")) +
                    " Loudness as noted: 0 not heard, 1 faint to 5 very loud.");
  QList<QStringList> Cells{{"Time", "Heard", "Place", "Note"}};
  for (const DiaryEntry& Entry : Diary.Entries)
    Cells << QStringList{QtText(FormatDiaryTime(Entry.UtcSeconds, Entry.UtcOffsetMinutes)), QtText(LoudnessName(Entry.Loudness)),
                         QtText(Entry.Place), QtText(Entry.Note)};
  return Html + (Cells.size() > 1 ? Table(Cells) : QString());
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
    : Text(std::make_unique<QTextDocument>()) {
  const ReportRequest& R = Material.Request;
  QString Html = "<html><head><meta charset=\"utf-8\"><title>" + Title.toHtmlEscaped() + "</title></head><body>\n";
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
  Html += ProtocolSection(Material, [this](const QImage& Image) { return AddFigure(Image); });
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
    }));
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
      }));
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
    }));
    Html += AgreementTable(Agreement, Unit);
  }
  Html += Heading("What the measurement can and cannot show") + Sentences(LimitSentences(Material));
  Html += "</body></html>\n";

  QFont Font = Text->defaultFont();
  Font.setPointSizeF(9.5);
  Text->setDefaultFont(Font);
  Text->setMetaInformation(QTextDocument::DocumentTitle, Title);
  for (const auto& [Name, Image] : Figures) Text->addResource(QTextDocument::ImageResource, QUrl(Name), Image);
  Text->setHtml(Html);
}

QString ReportDocument::AddFigure(const QImage& Image) {
  const QString Name = QStringLiteral("figure-%1.png").arg(Figures.size() + 1);
  Figures.append({Name, Image});
  return QStringLiteral("<p><img src=\"%1\" width=\"%2\" height=\"%3\"></p>\n")
      .arg(Name)
      .arg(FigureSize.width())
      .arg(FigureSize.height());
}

QByteArray ReportDocument::Html() const {
  QString Html = Text->toHtml();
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
    Writer.setCreator(QStringLiteral("Veltrone"));
    Text->print(&Writer);
  }
  return Bytes;
}
