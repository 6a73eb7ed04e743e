#include "app/ProgramIdentity.h"

#include <QApplication>
#include <QDirIterator>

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

QString ProgramApplicationId() { return QStringLiteral(VELTRONE_APP_ID); }

QIcon ProgramIcon() {
  LoadIconResources();
  QIcon Icon;
  for (QDirIterator Png(QStringLiteral(":/icons"), {QStringLiteral("*.png")}, QDir::Files,
                        QDirIterator::Subdirectories);
       Png.hasNext();)
    Icon.addFile(Png.next());
  return Icon;
}

void SetUpProgramIdentity() {
  QApplication::setApplicationName(QStringLiteral("Veltrone"));
  QApplication::setApplicationVersion(QString::fromStdString(DisplayGeneral(ProgramVersion)));
  QGuiApplication::setDesktopFileName(ProgramApplicationId());
  QApplication::setWindowIcon(ProgramIcon());
}
