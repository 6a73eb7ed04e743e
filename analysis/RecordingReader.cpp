// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/RecordingReader.h"

#include "analysis/AnalysisError.h"
#include "analysis/FfmpegReader.h"
#include "analysis/SoundFile.h"

std::unique_ptr<RecordingReader> OpenRecording(const std::string& Path) {
  try {
    return std::make_unique<SoundFileReader>(Path);
  } catch (const UnknownRecordingFormat& NotForLibsndfile) {
    try {
      return std::make_unique<FfmpegReader>(Path);
    } catch (const UnknownRecordingFormat&) {
      // Neither knows the file: libsndfile's reason, which names the format it missed.
      throw NotForLibsndfile;
    }
  }
}
