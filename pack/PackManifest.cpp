// SPDX-License-Identifier: GPL-3.0-or-later
#include "pack/PackManifest.h"

#include "analysis/PeakReport.h"
#include "diary/DiaryEntry.h"
#include "support/JsonText.h"

namespace {

// Name as sha256sum writes it: with its backslashes and line ends escaped, and whether it needed it.
std::pair<std::string, bool> SumsName(const std::string& Name) {
  std::string Escaped;
  bool Changed = false;
  for (const char C : Name) {
    const char* Escape = C == '\\' ? "\\\\" : C == '\n' ? "\\n" : C == '\r' ? "\\r" : nullptr;
    Changed = Changed || Escape != nullptr;
    if (Escape)
      Escaped += Escape;
    else
      Escaped += C;
  }
  return {Escaped, Changed};
}

std::string HexBytes(const std::string& Bytes) {
  static const char Digits[] = "0123456789abcdef";
  std::string Hex;
  for (const char C : Bytes) {
    Hex += Digits[static_cast<unsigned char>(C) >> 4];
    Hex += Digits[static_cast<unsigned char>(C) & 0xf];
  }
  return Hex;
}

}  // namespace

std::string Sha256Sums(const std::vector<HashedFile>& Files) {
  std::string Text;
  for (const HashedFile& File : Files) {
    const auto [Name, Escaped] = SumsName(File.Name);
    Text += (Escaped ? "\\" : "") + File.Sha256 + "  " + Name + "\n";
  }
  return Text;
}

std::string ManifestJson(const PackFacts& Facts, const std::vector<HashedFile>& Files) {
  std::string Json = "{\n  \"program\": \"Veltrone\",\n  \"version\": " + JsonString(Facts.Version) +
                     ",\n  \"made_utc\": " + JsonString(Facts.MadeUtc) + ",\n  \"report\": " +
                     JsonString(Facts.Report) + ",\n  \"equipment\": " + JsonString(Facts.Equipment) +
                     ",\n  \"calibration_db\": " +
                     (Facts.CalibrationDb ? FixedPoint(*Facts.CalibrationDb, 2) : std::string("null")) +
                     ",\n  \"recordings\": [";
  for (size_t I = 0; I < Facts.Recordings.size(); ++I) {
    const RecordingFacts& Recording = Facts.Recordings[I];
    Json += std::string(I ? "," : "") + "\n    {\"file\": " + JsonString(Recording.Name) + ", \"start\": " +
            (Recording.Start.empty() ? std::string("null") : JsonString(Recording.Start)) +
            ", \"seconds\": " + FixedPoint(Recording.Seconds, 3) + "}";
  }
  Json += std::string(Facts.Recordings.empty() ? "" : "\n  ") + "],\n  \"files\": [";
  for (size_t I = 0; I < Files.size(); ++I)
    Json += std::string(I ? "," : "") + "\n    {\"file\": " + JsonString(Files[I].Name) +
            ", \"sha256\": " + JsonString(Files[I].Sha256) +
            (Files[I].Original.empty() ? std::string()
                                       : ", \"original_name\": " + JsonString(Files[I].Original) +
                                             ", \"original_name_hex\": \"" + HexBytes(Files[I].Original) + "\"") +
            "}";
  return Json + std::string(Files.empty() ? "" : "\n  ") + "]\n}\n";
}

std::string UtcNowText() { return FormatDiaryTime(DiaryTimeNow().UtcSeconds, 0); }
