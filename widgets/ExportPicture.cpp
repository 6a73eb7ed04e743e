// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/ExportPicture.h"

#include <QBuffer>
#include <QPainter>
#include <algorithm>

#include "support/ReplacingFile.h"
#include "widgets/PlotWidget.h"

namespace {

constexpr int Margin = 8;

QSize ShownSize(const TPlotWidget& Plot) {
  return Plot.width() > 0 && Plot.height() > 0 && Plot.isVisible() ? Plot.size() : Plot.sizeHint();
}

}  // namespace

QImage TitledPicture(const QStringList& Lines, const std::vector<const TPlotWidget*>& Plots) {
  const TPlotWidget& First = *Plots.front();
  const QFontMetrics Metrics(First.font());
  const int TitleHeight = Margin + Metrics.lineSpacing() * static_cast<int>(Lines.size()) + Margin;
  int Width = 0, PlotHeight = 0;
  for (const TPlotWidget* Plot : Plots) {
    Width += ShownSize(*Plot).width();
    PlotHeight = std::max(PlotHeight, ShownSize(*Plot).height());
  }
  for (const QString& Line : Lines) Width = std::max(Width, Metrics.horizontalAdvance(Line) + 2 * Margin);

  QImage Picture(Width, TitleHeight + PlotHeight, QImage::Format_ARGB32_Premultiplied);
  Picture.fill(First.palette().color(QPalette::Window));
  QPainter Painter(&Picture);
  Painter.setFont(First.font());
  Painter.setPen(First.palette().color(QPalette::WindowText));
  for (int Row = 0; Row < Lines.size(); ++Row)
    Painter.drawText(Margin, Margin + Metrics.ascent() + Row * Metrics.lineSpacing(), Lines[Row]);
  int Left = 0;
  for (const TPlotWidget* Plot : Plots) {
    const QImage Image = Plot->renderImage(ShownSize(*Plot));
    Painter.drawImage(Left, TitleHeight, Image);
    Left += Image.width();
  }
  Painter.end();
  Picture.setText(QStringLiteral("Title"), Lines.join(u'\n'));
  return Picture;
}

bool SavePngFile(const QImage& Picture, const std::string& Path) {
  QByteArray Png;
  QBuffer Buffer(&Png);
  if (Picture.isNull() || !Buffer.open(QIODevice::WriteOnly) || !Picture.save(&Buffer, "PNG"))
    return false;
  return ReplaceFileContent(Path, std::string_view(Png.constData(), static_cast<size_t>(Png.size()))) == 0;
}
