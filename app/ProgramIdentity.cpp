#include "app/ProgramIdentity.h"

#include <QApplication>
#include <QDirIterator>
#include <QRegularExpression>

#include "settings/Options.h"
#include "support/Numbers.h"

// The icon's PNG sizes are compiled into a static library; registers them before use.
static void LoadIconResources() {
  static const bool Loaded = [] {
    Q_INIT_RESOURCE(icon);
    return true;
  }();
  (void)Loaded;
}

// The size a rendered PNG is made for, from its folder (".../48x48/apps/..."); invalid
// when the path names none.
static QSize RenderedSize(const QString& Path) {
  static const QRegularExpression Folder(QStringLiteral("/(\\d+)x(\\d+)/"));
  const QRegularExpressionMatch Match = Folder.match(Path);
  return Match.hasMatch() ? QSize(Match.captured(1).toInt(), Match.captured(2).toInt()) : QSize();
}

QString ProgramApplicationId() { return QStringLiteral(VELTRONE_APP_ID); }

QIcon ProgramIcon() {
  LoadIconResources();
  QIcon Icon;
  for (QDirIterator Png(QStringLiteral(":/icons"), {QStringLiteral("*.png")}, QDir::Files,
                        QDirIterator::Subdirectories);
       Png.hasNext();) {
    // With its size given, a file is read only when that size is first drawn.
    const QString Path = Png.next();
    Icon.addFile(Path, RenderedSize(Path));
  }
  return Icon;
}

void SetUpProgramIdentity() {
  QApplication::setApplicationName(QStringLiteral("Veltrone"));
  QApplication::setApplicationVersion(QString::fromStdString(DisplayGeneral(ProgramVersion)));
  QGuiApplication::setDesktopFileName(ProgramApplicationId());
  QApplication::setWindowIcon(ProgramIcon());
}
