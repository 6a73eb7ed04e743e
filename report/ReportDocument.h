// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The report as one QTextDocument, built once from its material: title, who and where
// (only what the user typed), the period, the equipment and calibration, the summary,
// the protocols' statistics and plots, the octave checks, each recording's spectrum
// with its peaks and its band levels against the criteria, and what the measurement can
// and cannot show. The figures are the windows' own (drawn by the same code), with
// C-locale numbers; files are named without their folders.

#include <QImage>
#include <QList>
#include <QTextDocument>
#include <memory>
#include <string>

#include "report/ReportMaterial.h"

class ReportDocument {
 public:
  ReportDocument(const ReportMaterial& Material, const std::string& Version);

  const QTextDocument& Document() const { return *Text; }
  // The document as one HTML5 file in English, its figures embedded as data: URIs, each
  // with a text alternative.
  QByteArray Html() const;
  // The document on A4 pages, its text without ligatures; its information names title,
  // subject and creator (with the program's version), its catalogue the language.
  QByteArray Pdf() const;

 private:
  // The paragraph that shows Image, described by Alt for who cannot see it.
  QString AddFigure(const QImage& Image, const QString& Alt);

  QString Creator;  // the program that made the report, with its version
  QString Source;   // the HTML the document was made from
  std::unique_ptr<QTextDocument> Text;
  QList<std::pair<QString, QImage>> Figures;  // resource name, picture
};
