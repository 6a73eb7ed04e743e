#include "analysis/RecordingReader.h"

#include "analysis/SoundFile.h"

std::unique_ptr<RecordingReader> OpenRecording(const std::string& Path) {
  return std::make_unique<SoundFileReader>(Path);
}
