#include "app/ProgramCommandLine.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <cstdio>

#include "settings/Options.h"
#include "support/Numbers.h"

namespace {

// The options and the argument of the program, set up alike for both readings.
struct ProgramOptions {
  QCommandLineOption Help{{"h", "help"}, "Show this help and exit."};
  QCommandLineOption Version{{"v", "version"}, "Show the version and exit."};

  explicit ProgramOptions(QCommandLineParser& Parser) {
    Parser.setApplicationDescription(
        "Veltrone plays a looping low-frequency hum that you tune until it sounds like a\n"
        "hum you hear, to find its frequency.");
    Parser.addOption(Help);
    Parser.addOption(Version);
    Parser.addPositionalArgument(
        "profile", "A sound profile (.vt) to load at start, as File > Load Profile does.",
        "[profile.vt]");
  }
};

void Print(std::FILE* Stream, const QString& Text) {
  std::fputs(Text.toLocal8Bit().constData(), Stream);
}

}  // namespace

std::optional<int> AnswerInformationRequest(int argc, char** argv) {
  QStringList Arguments;
  for (int I = 0; I < argc; ++I) Arguments << QString::fromLocal8Bit(argv[I]);
  QCommandLineParser Parser;
  const ProgramOptions Known(Parser);
  // Qt's own options (-style, -platform, ...) are unknown here; only these two count.
  Parser.parse(Arguments);
  if (Parser.isSet(Known.Help)) {
    int CoreArgc = argc;
    const QCoreApplication Core(CoreArgc, argv);  // names the program in the usage line
    Print(stdout, Parser.helpText());
    return 0;
  }
  if (Parser.isSet(Known.Version)) {
    Print(stdout, "Veltrone " + QString::fromStdString(DisplayGeneral(ProgramVersion)) + "\n");
    return 0;
  }
  return std::nullopt;
}

StartRequest ReadStartRequest(const QStringList& Arguments) {
  QCommandLineParser Parser;
  const ProgramOptions Known(Parser);
  if (!Parser.parse(Arguments)) {
    Print(stderr, "veltrone: " + Parser.errorText() + "\nTry 'veltrone --help'.\n");
    return {ExitUsage, {}};
  }
  const QStringList Files = Parser.positionalArguments();
  if (Files.isEmpty()) return {};
  // A file manager may hand over several files; one profile is loaded.
  if (Files.size() > 1)
    Print(stderr, "veltrone: loads only the first sound profile, " + Files[0] + "\n");
  return {std::nullopt, QFileInfo(Files[0]).absoluteFilePath().toStdString()};
}
