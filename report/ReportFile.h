// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Writes a report to its file: HTML when the name ends in ".html" or ".htm" (in any
// case), else PDF; replaced whole, so a failure leaves the old file or none.

#include <string>

#include "report/ReportDocument.h"
#include "report/ReportMaterial.h"
#include "support/Failure.h"

// Refuses a report at Path that would replace one of the files Request reads (the same
// file, links followed, however its name is written); nothing is written then.
Outcome RefuseReportOverInput(const ReportRequest& Request, const std::string& Path);

bool IsHtmlReportName(const std::string& Path);
// The HTML report for a name ending in .html, else the PDF; "-" writes it to standard
// output.
Outcome WriteReportFile(const ReportDocument& Report, const std::string& Path);
// Writes the bytes of a report made before (Pdf() or Html()) to Path ("-": standard output).
Outcome WriteReportBytes(const QByteArray& Bytes, const std::string& Path);
