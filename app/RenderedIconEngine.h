// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// An icon made of PNG files rendered for given sizes (the program's icon), each read only
// when a size near it is first drawn, and read as PNG: no image format plugin is loaded
// to find out what the files are.

#include <QIconEngine>
#include <QString>
#include <vector>

class TRenderedIconEngine : public QIconEngine {
 public:
  struct File {
    QSize Size;
    QString Path;
  };
  explicit TRenderedIconEngine(std::vector<File> Files);

  QPixmap pixmap(const QSize& Size, QIcon::Mode Mode, QIcon::State State) override;
  void paint(QPainter* Painter, const QRect& Rect, QIcon::Mode Mode, QIcon::State State) override;
  QSize actualSize(const QSize& Size, QIcon::Mode Mode, QIcon::State State) override;
  QList<QSize> availableSizes(QIcon::Mode Mode, QIcon::State State) override;
  QIconEngine* clone() const override;

 private:
  // The smallest file at least Size, else the largest (none when there are no files).
  const File* Best(const QSize& Size) const;
  std::vector<File> Files;
};
