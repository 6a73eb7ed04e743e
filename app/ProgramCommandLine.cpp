// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ProgramCommandLine.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <cstdio>

#include "settings/Options.h"
#include "support/Numbers.h"

namespace {

// The options Qt's application object takes (platform, X11 and style options), with
// their values; the command line is read before it exists.
const char* const QtOptionsWithValue[] = {
    "platform", "platformpluginpath", "platformtheme", "plugin", "qwindowgeometry",
    "geometry", "qwindowtitle", "title", "qwindowicon", "icon", "session", "display",
    "name", "visual", "style", "stylesheet", "qmljsdebugger"};
const char* const QtFlags[] = {"reverse", "widgetcount", "nograb", "dograb", "sync"};

// The options and the argument of the program, set up alike for both readings.
struct ProgramOptions {
  QCommandLineOption Help{{"h", "help"}, "Show this help and exit."};
  QCommandLineOption Version{{"v", "version"}, "Show the version and exit."};

  explicit ProgramOptions(QCommandLineParser& Parser) {
    Parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    for (const char* Name : QtOptionsWithValue) {
      QCommandLineOption Option(QString::fromLatin1(Name), QString(), QStringLiteral("value"));
      Option.setFlags(QCommandLineOption::HiddenFromHelp);
      Parser.addOption(Option);
    }
    for (const char* Name : QtFlags) {
      QCommandLineOption Option(QString::fromLatin1(Name));
      Option.setFlags(QCommandLineOption::HiddenFromHelp);
      Parser.addOption(Option);
    }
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

QStringList ProgramArguments(int argc, char** argv) {
  QStringList Arguments;
  for (int I = 0; I < argc; ++I) Arguments << QString::fromLocal8Bit(argv[I]);
  return Arguments;
}

std::optional<int> AnswerInformationRequest(int argc, char** argv) {
  QCommandLineParser Parser;
  const ProgramOptions Known(Parser);
  // A wrong command line is reported by ReadStartRequest; only these two count here.
  Parser.parse(ProgramArguments(argc, argv));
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
