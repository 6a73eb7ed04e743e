#include "pack/PackManifest.h"

#include "analysis/PeakReport.h"
#include "diary/DiaryEntry.h"
#include "support/JsonText.h"

std::string Sha256Sums(const std::vector<HashedFile>& Files) {
  std::string Text;
  for (const HashedFile& File : Files) Text += File.Sha256 + "  " + File.Name + "\n";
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
            ", \"sha256\": " + JsonString(Files[I].Sha256) + "}";
  return Json + std::string(Files.empty() ? "" : "\n  ") + "]\n}\n";
}

std::string UtcNowText() { return FormatDiaryTime(DiaryTimeNow().UtcSeconds, 0); }
