// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/PdfDocumentInfo.h"

#include <QRegularExpression>
#include <optional>
#include <utility>

namespace {

// A text string of PDF: UTF-16BE with its byte order mark, written in hexadecimal.
QByteArray TextString(const QString& Text) {
  QByteArray Bytes("\xFE\xFF", 2);
  for (const QChar Unit : Text) {
    Bytes.append(static_cast<char>(Unit.unicode() >> 8));
    Bytes.append(static_cast<char>(Unit.unicode() & 0xFF));
  }
  return "<" + Bytes.toHex().toUpper() + ">";
}

// A string of PDF for a tag of letters, digits and hyphens, such as a language tag.
QByteArray TagString(const QString& Tag) {
  static const QRegularExpression Letters("^[A-Za-z0-9-]*$");
  return Letters.match(Tag).hasMatch() ? "(" + Tag.toLatin1() + ")" : TextString(Tag);
}

// The entries of object Number's dictionary (between its "<<" and ">>"), as written
// without nested dictionaries.
std::optional<QByteArray> DictionaryEntries(const QByteArray& Pdf, int Number) {
  const QByteArray Start = "\n" + QByteArray::number(Number) + " 0 obj\n<<";
  const qsizetype At = Pdf.indexOf(Start);
  if (At < 0) return std::nullopt;
  const qsizetype From = At + Start.size();
  const qsizetype To = Pdf.indexOf(">>", From);
  const qsizetype Nested = Pdf.indexOf("<<", From);
  if (To < 0 || (Nested >= 0 && Nested < To)) return std::nullopt;
  return Pdf.mid(From, To - From);
}

QByteArray CrossReferenceEntry(qsizetype Offset) {
  return QByteArray::number(Offset).rightJustified(10, '0') + " 00000 n\r\n";
}

}  // namespace

QByteArray WithDocumentInfo(const QByteArray& Pdf, const PdfDocumentInfo& Info) {
  static const QRegularExpression TrailerPattern(
      R"(trailer\s*<<(?=[^>]*/Size (\d+))(?=[^>]*/Info (\d+) 0 R)(?=[^>]*/Root (\d+) 0 R)[^>]*>>\s*startxref\s*(\d+)\s*%%EOF\s*$)");
  const QRegularExpressionMatch Trailer = TrailerPattern.match(QString::fromLatin1(Pdf.right(400)));
  if (!Trailer.hasMatch()) return Pdf;
  const int Size = Trailer.captured(1).toInt();
  const int InfoNumber = Trailer.captured(2).toInt();
  const int RootNumber = Trailer.captured(3).toInt();
  const std::optional<QByteArray> InfoEntries = DictionaryEntries(Pdf, InfoNumber);
  const std::optional<QByteArray> RootEntries = DictionaryEntries(Pdf, RootNumber);
  if (!InfoEntries || !RootEntries) return Pdf;

  QByteArray Updated = Pdf;
  if (!Updated.endsWith('\n')) Updated += '\n';
  struct Object {
    int Number;
    QByteArray Entries;
    qsizetype Offset = 0;
  };
  Object Objects[] = {{InfoNumber, *InfoEntries + "/Subject " + TextString(Info.Subject) + "\n"},
                      {RootNumber, *RootEntries + "/Lang " + TagString(Info.Language) + "\n"}};
  if (Objects[1].Number < Objects[0].Number) std::swap(Objects[0], Objects[1]);
  for (Object& O : Objects) {
    O.Offset = Updated.size();
    Updated += QByteArray::number(O.Number) + " 0 obj\n<<" + O.Entries + ">>\nendobj\n";
  }
  const qsizetype CrossReference = Updated.size();
  Updated += "xref\n";
  for (const Object& O : Objects)
    Updated += QByteArray::number(O.Number) + " 1\n" + CrossReferenceEntry(O.Offset);
  Updated += "trailer\n<<\n/Size " + QByteArray::number(Size) + "\n/Info " + QByteArray::number(InfoNumber) +
             " 0 R\n/Root " + QByteArray::number(RootNumber) + " 0 R\n/Prev " + Trailer.captured(4).toLatin1() +
             "\n>>\nstartxref\n" + QByteArray::number(CrossReference) + "\n%%EOF\n";
  return Updated;
}
