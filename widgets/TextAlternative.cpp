// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/TextAlternative.h"

#include <QAccessibleWidget>
#include <QWidget>
#include <mutex>

namespace {

class AccessiblePicture final : public QAccessibleWidget {
 public:
  AccessiblePicture(QWidget* Picture, const TextAlternative& Text)
      : QAccessibleWidget(Picture, QAccessible::Graphic), Text(Text) {}

  QString text(QAccessible::Text Kind) const override {
    if (Kind == QAccessible::Name && widget()->accessibleName().isEmpty()) return Text.pictureName();
    if (Kind == QAccessible::Description && widget()->accessibleDescription().isEmpty())
      return Text.pictureDescription();
    return QAccessibleWidget::text(Kind);
  }

 private:
  const TextAlternative& Text;
};

QAccessibleInterface* PictureInterface(const QString&, QObject* Object) {
  auto* Picture = qobject_cast<QWidget*>(Object);
  const auto* Text = dynamic_cast<const TextAlternative*>(Picture);
  return Text ? new AccessiblePicture(Picture, *Text) : nullptr;
}

}  // namespace

TextAlternative::TextAlternative() {
  static std::once_flag Installed;
  std::call_once(Installed, [] { QAccessible::installFactory(PictureInterface); });
}
