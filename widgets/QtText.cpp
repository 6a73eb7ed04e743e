// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/QtText.h"

#include <QLineEdit>

namespace {

constexpr char16_t EscapeBase = 0xDC00;

bool IsContinuation(unsigned char Byte) { return (Byte & 0xC0) == 0x80; }

// The code point of the well-formed UTF-8 sequence at Bytes[At], and its length; 0 for
// a byte that does not start one (a stray, overlong, surrogate or too-large sequence).
size_t DecodeUtf8(const std::string& Bytes, size_t At, char32_t& Code) {
  const auto Lead = static_cast<unsigned char>(Bytes[At]);
  size_t Length = 0;
  char32_t Minimum = 0;
  if (Lead < 0x80) {
    Code = Lead;
    return 1;
  } else if ((Lead & 0xE0) == 0xC0) {
    Length = 2, Code = Lead & 0x1F, Minimum = 0x80;
  } else if ((Lead & 0xF0) == 0xE0) {
    Length = 3, Code = Lead & 0x0F, Minimum = 0x800;
  } else if ((Lead & 0xF8) == 0xF0) {
    Length = 4, Code = Lead & 0x07, Minimum = 0x10000;
  } else {
    return 0;
  }
  if (At + Length > Bytes.size()) return 0;
  for (size_t I = 1; I < Length; ++I) {
    const auto Byte = static_cast<unsigned char>(Bytes[At + I]);
    if (!IsContinuation(Byte)) return 0;
    Code = (Code << 6) | (Byte & 0x3F);
  }
  if (Code < Minimum || Code > 0x10FFFF || (Code >= 0xD800 && Code <= 0xDFFF)) return 0;
  return Length;
}

void AppendUtf8(std::string& Out, char32_t Code) {
  if (Code < 0x80) {
    Out += static_cast<char>(Code);
  } else if (Code < 0x800) {
    Out += static_cast<char>(0xC0 | (Code >> 6));
    Out += static_cast<char>(0x80 | (Code & 0x3F));
  } else if (Code < 0x10000) {
    Out += static_cast<char>(0xE0 | (Code >> 12));
    Out += static_cast<char>(0x80 | ((Code >> 6) & 0x3F));
    Out += static_cast<char>(0x80 | (Code & 0x3F));
  } else {
    Out += static_cast<char>(0xF0 | (Code >> 18));
    Out += static_cast<char>(0x80 | ((Code >> 12) & 0x3F));
    Out += static_cast<char>(0x80 | ((Code >> 6) & 0x3F));
    Out += static_cast<char>(0x80 | (Code & 0x3F));
  }
}

}  // namespace

QString QtText(const std::string& Bytes) {
  QString Text;
  Text.reserve(static_cast<qsizetype>(Bytes.size()));
  for (size_t At = 0; At < Bytes.size();) {
    char32_t Code = 0;
    const size_t Length = DecodeUtf8(Bytes, At, Code);
    if (Length == 0) {
      Text += QChar(static_cast<char16_t>(EscapeBase + static_cast<unsigned char>(Bytes[At])));
      ++At;
      continue;
    }
    if (Code >= 0x10000) {
      Text += QChar(QChar::highSurrogate(Code));
      Text += QChar(QChar::lowSurrogate(Code));
    } else {
      Text += QChar(static_cast<char16_t>(Code));
    }
    At += Length;
  }
  return Text;
}

std::string BytesOf(const QString& Text) {
  std::string Bytes;
  Bytes.reserve(static_cast<size_t>(Text.size()));
  for (qsizetype I = 0; I < Text.size(); ++I) {
    const char16_t Unit = Text[I].unicode();
    if (QChar::isHighSurrogate(Unit) && I + 1 < Text.size() &&
        QChar::isLowSurrogate(Text[I + 1].unicode())) {
      AppendUtf8(Bytes, QChar::surrogateToUcs4(Unit, Text[++I].unicode()));
    } else if (Unit >= EscapeBase + 0x80 && Unit <= EscapeBase + 0xFF) {
      Bytes += static_cast<char>(Unit - EscapeBase);
    } else if (QChar::isSurrogate(Unit)) {
      AppendUtf8(Bytes, 0xFFFD);
    } else {
      AppendUtf8(Bytes, Unit);
    }
  }
  return Bytes;
}

std::string TextOf(const QLineEdit* Edit) { return BytesOf(Edit->text()); }

void SetText(QLineEdit* Edit, const std::string& Bytes) { Edit->setText(QtText(Bytes)); }
