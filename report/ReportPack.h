// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The evidence pack of a report as File > Export evidence and veltrone-report --pack make
// it: the report as "report.pdf", the files the material was made of, and the facts of
// the manifest (equipment, calibration, each recording's start and length).

#include <string>

#include "pack/EvidencePack.h"
#include "report/ReportMaterial.h"

// The pack's request for the folder Folder; Version is the program's, MadeUtc the time
// of the pack ("2026-12-17T00:10:00+00:00").
PackRequest ReportPackRequest(const ReportMaterial& Material, const std::string& Folder,
                              const std::string& Version, const std::string& MadeUtc);
