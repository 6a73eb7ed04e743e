// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/ReportFile.h"

#include "support/FileFailures.h"
#include "support/Paths.h"
#include "support/ReplacingFile.h"
#include "widgets/QtText.h"

bool IsHtmlReportName(const std::string& Path) {
  const QString Extension = QtText(ExtractExtension(Path)).toLower();
  return Extension == "html" || Extension == "htm";
}

Outcome RefuseReportOverInput(const ReportRequest& Request, const std::string& Path) {
  std::vector<std::string> Inputs = Request.Protocols;
  Inputs.insert(Inputs.end(), Request.Recordings.begin(), Request.Recordings.end());
  if (Request.Diary) Inputs.push_back(*Request.Diary);
  if (const std::optional<std::string> Input = InputAtOutput(Path, Inputs))
    return Failure{"Could not write the report\r\r" + Path + "\r\rThis is the file " + *Input +
                       ", which the report reads; it stays as it is. Choose another name for the report.",
                   "Report"};
  return std::nullopt;
}

Outcome WriteReportFile(const ReportDocument& Report, const std::string& Path) {
  return WriteReportBytes(IsHtmlReportName(Path) ? Report.Html() : Report.Pdf(), Path);
}

Outcome WriteReportBytes(const QByteArray& Bytes, const std::string& Path) {
  if (const int Error = WriteFileOrStandardOutput(Path, std::string_view(Bytes.constData(), static_cast<size_t>(Bytes.size())));
      Error != 0)
    return Failure{"Could not write the report\r\r" + Path + "\r\r" + WriteFailureText(Path, Error) + ".", "Report"};
  return std::nullopt;
}
