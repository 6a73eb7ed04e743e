#pragma once
// A recording read as mono blocks: the mean of its channels.

#include <cstddef>
#include <vector>

#include "analysis/RecordingReader.h"

class MonoReader {
 public:
  // Reader stays owned by the caller and outlives this.
  explicit MonoReader(RecordingReader& Reader) : Reader(Reader) {}

  // Reads up to Mono.size() frames into Mono (fewer from a file of many channels);
  // answers the count read, 0 at the end. Throws AnalysisError on a read error.
  size_t Read(std::vector<float>& Mono);

 private:
  RecordingReader& Reader;
  std::vector<float> Interleaved;
};
