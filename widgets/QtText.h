// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Texts across the Qt edge byte for byte. The core keeps paths as the system's bytes;
// most are UTF-8, but a folder name need not be. Qt's own conversions (fromStdString,
// QFile::decodeName) turn every byte that is not UTF-8 into U+FFFD, so a path that went
// through a field would come back as another path. Here such a byte becomes the lone
// surrogate U+DC80 + byte (as Python's "surrogateescape") and turns back into the byte.

#include <QString>
#include <string>

class QLineEdit;

QString QtText(const std::string& Bytes);
std::string BytesOf(const QString& Text);

// A line edit's text as bytes, and bytes as its text.
std::string TextOf(const QLineEdit* Edit);
void SetText(QLineEdit* Edit, const std::string& Bytes);
