#include "report/ReportFile.h"

#include "support/FileFailures.h"
#include "support/Paths.h"
#include "support/ReplacingFile.h"
#include "widgets/QtText.h"

bool IsHtmlReportName(const std::string& Path) {
  const QString Extension = QtText(ExtractExtension(Path)).toLower();
  return Extension == "html" || Extension == "htm";
}

Outcome WriteReportFile(const ReportDocument& Report, const std::string& Path) {
  return WriteReportBytes(IsHtmlReportName(Path) ? Report.Html() : Report.Pdf(), Path);
}

Outcome WriteReportBytes(const QByteArray& Bytes, const std::string& Path) {
  if (const int Error = ReplaceFileContent(Path, std::string_view(Bytes.constData(), static_cast<size_t>(Bytes.size())));
      Error != 0)
    return Failure{"Could not write the report\r\r" + Path + "\r\r" + WriteFailureText(Path, Error) + ".", "Report"};
  return std::nullopt;
}
