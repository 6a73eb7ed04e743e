// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/RenderedIconEngine.h"

#include <QImageReader>
#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>
#include <algorithm>

TRenderedIconEngine::TRenderedIconEngine(std::vector<File> Files) : Files(std::move(Files)) {
  std::sort(this->Files.begin(), this->Files.end(),
            [](const File& A, const File& B) { return A.Size.width() < B.Size.width(); });
}

const TRenderedIconEngine::File* TRenderedIconEngine::Best(const QSize& Size) const {
  if (Files.empty()) return nullptr;
  for (const File& F : Files)
    if (F.Size.width() >= Size.width() && F.Size.height() >= Size.height()) return &F;
  return &Files.back();
}

QPixmap TRenderedIconEngine::pixmap(const QSize& Size, QIcon::Mode, QIcon::State) {
  const File* F = Best(Size);
  if (F == nullptr || Size.isEmpty()) return {};
  const QString Key = QStringLiteral("veltrone-icon:%1:%2x%3").arg(F->Path).arg(Size.width()).arg(Size.height());
  QPixmap Picture;
  if (QPixmapCache::find(Key, &Picture)) return Picture;
  QImageReader Reader(F->Path, "png");
  Reader.setAutoDetectImageFormat(false);
  QImage Image = Reader.read();
  if (Image.isNull()) return {};
  if (Image.width() > Size.width() || Image.height() > Size.height())
    Image = Image.scaled(Size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  Picture = QPixmap::fromImage(std::move(Image));
  QPixmapCache::insert(Key, Picture);
  return Picture;
}

void TRenderedIconEngine::paint(QPainter* Painter, const QRect& Rect, QIcon::Mode Mode, QIcon::State State) {
  const qreal Ratio = Painter->device() ? Painter->device()->devicePixelRatioF() : 1;
  const QPixmap Picture = pixmap(Rect.size() * Ratio, Mode, State);
  Painter->drawPixmap(Rect, Picture);
}

QSize TRenderedIconEngine::actualSize(const QSize& Size, QIcon::Mode, QIcon::State) {
  const File* F = Best(Size);
  return F == nullptr ? QSize() : F->Size.scaled(Size, Qt::KeepAspectRatio).boundedTo(F->Size);
}

QList<QSize> TRenderedIconEngine::availableSizes(QIcon::Mode, QIcon::State) {
  QList<QSize> Sizes;
  for (const File& F : Files) Sizes.append(F.Size);
  return Sizes;
}

QIconEngine* TRenderedIconEngine::clone() const { return new TRenderedIconEngine(Files); }
