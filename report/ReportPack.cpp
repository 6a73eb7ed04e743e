// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/ReportPack.h"

#include "analysis/RecordingClock.h"

PackRequest ReportPackRequest(const ReportMaterial& Material, const std::string& Folder,
                              const std::string& Version, const std::string& MadeUtc) {
  PackRequest Pack;
  Pack.Folder = Folder;
  Pack.ReportName = "report.pdf";
  Pack.Sources = {Material.Request.Recordings, Material.Request.Protocols, Material.Request.Diary};
  Pack.Facts.Version = Version;
  Pack.Facts.MadeUtc = MadeUtc;
  Pack.Facts.Equipment = Material.Request.Equipment;
  Pack.Facts.CalibrationDb = Material.CalibrationDb;
  for (const RecordingMaterial& Recording : Material.Recordings)
    Pack.Facts.Recordings.push_back(
        {"", Recording.Evidence.Start ? WithOffset(*Recording.Evidence.Start).IsoText() : std::string(),
         Recording.Evidence.Seconds});
  return Pack;
}
