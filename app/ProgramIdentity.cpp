// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ProgramIdentity.h"

#include <QApplication>
#include <QDirIterator>

#include "app/RenderedIconEngine.h"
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
  const QStringList Sides = Path.section(QLatin1Char('/'), -3, -3).split(QLatin1Char('x'));
  bool WidthOk = false, HeightOk = false;
  const QSize Size = Sides.size() == 2 ? QSize(Sides[0].toInt(&WidthOk), Sides[1].toInt(&HeightOk)) : QSize();
  return WidthOk && HeightOk ? Size : QSize();
}

QString ProgramApplicationId() { return QStringLiteral(VELTRONE_APP_ID); }

QIcon ProgramIcon() {
  LoadIconResources();
  std::vector<TRenderedIconEngine::File> Files;
  for (QDirIterator Png(QStringLiteral(":/icons"), {QStringLiteral("*.png")}, QDir::Files,
                        QDirIterator::Subdirectories);
       Png.hasNext();) {
    const QString Path = Png.next();
    if (const QSize Size = RenderedSize(Path); Size.isValid()) Files.push_back({Size, Path});
  }
  return QIcon(new TRenderedIconEngine(std::move(Files)));
}

void SetUpProgramIdentity() {
  QApplication::setApplicationName(QStringLiteral("Veltrone"));
  QApplication::setApplicationVersion(QString::fromStdString(DisplayGeneral(ProgramVersion)));
  QGuiApplication::setDesktopFileName(ProgramApplicationId());
  QApplication::setWindowIcon(ProgramIcon());
}
