// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What QPdfWriter cannot say about a PDF it wrote: the subject in the document's
// information and the language of its text in the catalogue. Both are added as an
// incremental update (new versions of the two objects, a cross-reference section for
// them and a trailer pointing back to the writer's), so the writer's bytes stay as
// they were.

#include <QByteArray>
#include <QString>

struct PdfDocumentInfo {
  QString Subject;
  QString Language;  // a language tag of BCP 47, e.g. "en"
};

// Pdf with Info added. A PDF whose trailer, information or catalogue this cannot find
// (one that QPdfWriter did not write) comes back unchanged.
QByteArray WithDocumentInfo(const QByteArray& Pdf, const PdfDocumentInfo& Info);
