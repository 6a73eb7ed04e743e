#pragma once
// Writes a report to its file: HTML when the name ends in ".html" or ".htm" (in any
// case), else PDF; replaced whole, so a failure leaves the old file or none.

#include <string>

#include "report/ReportDocument.h"
#include "support/Failure.h"

bool IsHtmlReportName(const std::string& Path);
// The HTML report for a name ending in .html, else the PDF; "-" writes it to standard
// output.
Outcome WriteReportFile(const ReportDocument& Report, const std::string& Path);
// Writes the bytes of a report made before (Pdf() or Html()) to Path ("-": standard output).
Outcome WriteReportBytes(const QByteArray& Bytes, const std::string& Path);
