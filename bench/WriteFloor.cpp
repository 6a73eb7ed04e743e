// SPDX-License-Identifier: GPL-3.0-or-later
// The floor of a batch job's writes: files of the sizes of the default job (98 files of
// 30 s, mono 16-bit at 44100 Hz, from 1 to 98 Hz) written from memory, one open, one write
// and one close each, the bytes prepared before the clock starts. With --fsync each file is
// flushed to the disk before it is closed, and the folder once at the end: what a durable
// atomic replace of each file adds. With --syncfs the file system is flushed once after
// the writes: the least that getting all of them onto the disk takes.
//
//   write_floor FOLDER [--fsync | --syncfs]      prints the seconds the writes took

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int SampleRate = 44100;

// The size of the default job's file at Frequency: 30 s trimmed to whole periods.
size_t FileSize(double Frequency) {
  const long double Periods = std::rint(30.0L * Frequency);
  const auto Duration = static_cast<double>(Periods / Frequency);
  const auto Samples = static_cast<size_t>(std::rint(static_cast<long double>(SampleRate) * Duration));
  return 44 + 2 * Samples;
}

}  // namespace

int main(int argc, char** argv) {
  const bool Sync = argc == 3 && std::strcmp(argv[2], "--fsync") == 0;
  const bool SyncOnce = argc == 3 && std::strcmp(argv[2], "--syncfs") == 0;
  if (argc < 2 || argc > 3 || (argc == 3 && !Sync && !SyncOnce)) {
    std::fprintf(stderr, "usage: write_floor FOLDER [--fsync | --syncfs]\n");
    return 2;
  }
  const std::string Folder = argv[1];
  // One buffer for all files, as the batch job keeps one per worker: the largest file.
  std::vector<size_t> Sizes;
  for (int Frequency = 1; Frequency <= 98; ++Frequency) Sizes.push_back(FileSize(Frequency));
  std::vector<char> Bytes(*std::max_element(Sizes.begin(), Sizes.end()));
  for (size_t I = 0; I < Bytes.size(); ++I) Bytes[I] = static_cast<char>(I * 7);
  const auto Start = std::chrono::steady_clock::now();
  for (size_t I = 0; I < Sizes.size(); ++I) {
    char Name[64];
    std::snprintf(Name, sizeof Name, "/%02zu. %zu.00 Hz Test.wav", I + 1, I + 1);
    const int File = open((Folder + Name).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (File < 0 || write(File, Bytes.data(), Sizes[I]) != static_cast<ssize_t>(Sizes[I]) ||
        (Sync && fsync(File) != 0) || close(File) != 0) {
      std::perror(Name);
      return 1;
    }
  }
  if (Sync || SyncOnce) {
    const int Directory = open(Folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (Directory < 0 || (Sync ? fsync(Directory) : syncfs(Directory)) != 0) {
      std::perror(Folder.c_str());
      return 1;
    }
    close(Directory);
  }
  const std::chrono::duration<double> Took = std::chrono::steady_clock::now() - Start;
  std::printf("%.4f\n", Took.count());
  return 0;
}
