// SPDX-License-Identifier: GPL-3.0-or-later
// The bytes of a small batch job stay those of the pinned digests, which were taken from
// the single-threaded code before it had paths for wider instruction sets: envelope off,
// and on with a fixed seed; on every path this computer runs and for any number of jobs.

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include <gtest/gtest.h>

#include "synth/SimdPath.h"
#include "tests/batch/WaveFileCheck.h"
#include "tests/testkit/RunProgram.h"
#include "tests/testkit/TestHome.h"

namespace {

// "digest  name" lines, as sha256sum prints them.
std::map<std::string, std::string> DigestsOf(std::istream& Lines) {
  std::map<std::string, std::string> Digests;
  std::string Line;
  while (std::getline(Lines, Line))
    if (Line.size() > 66) Digests[Line.substr(66)] = Line.substr(0, 64);
  return Digests;
}

std::map<std::string, std::string> PinnedDigests() {
  std::ifstream File(VELTRONE_PINNED_DIGESTS);
  return DigestsOf(File);
}

std::map<std::string, std::string> DigestsOfFilesIn(const std::string& Folder) {
  std::string Command = "cd " + ShellQuoted(Folder) + " && sha256sum --";
  // Appended, not added: GCC 12 takes " " + text for overlapping copies (-Wrestrict).
  for (const std::string& Name : NamesInFolder(Folder))
    Command.append(" ").append(ShellQuoted(Name));
  std::string Output;
  if (FILE* Pipe = popen(Command.c_str(), "r")) {
    char Buffer[4096];
    for (size_t Read; (Read = fread(Buffer, 1, sizeof Buffer, Pipe)) > 0;)
      Output.append(Buffer, Read);
    pclose(Pipe);
  }
  std::istringstream Lines(Output);
  return DigestsOf(Lines);
}

// Five files of about 3 s from 33.3 Hz to 1000.1 Hz (each trimmed to whole periods, so
// their lengths differ), named "… Plain.wav"; with the envelope at the default shape and
// seed 7, "… Envelope.wav".
void RunSmallJob(const std::string& Folder, bool Envelope, const std::string& Path, int Jobs) {
  std::string Command = "VELTRONE_SIMD=" + Path + " " + ShellQuoted(VELTRONE_BATCH_PROGRAM) +
                        " --jobs " + std::to_string(Jobs) +
                        " --start 33.3 --end 1000.1 --step 241.7 --duration 3 --transition 0.2"
                        " --yes --folder " +
                        ShellQuoted(Folder);
  Command += Envelope ? " --postfix Envelope --envelope on --seed 7 --peaks-per-second 6"
                        " --min-height 0.3 --max-height 0.6 --min-length 0 --max-length 0.2"
                        " --min-transition 0.03 --max-transition 0.08 --speed 1"
                      : " --postfix Plain --envelope off";
  Command += " </dev/null >/dev/null";
  const int Status = std::system(Command.c_str());
  ASSERT_TRUE(WIFEXITED(Status) && WEXITSTATUS(Status) == 0) << Command;
}

TEST(PinnedDigests, SmallJobWritesThePinnedBytesOnEveryPathWithAnyNumberOfJobs) {
  const std::map<std::string, std::string> Pinned = PinnedDigests();
  ASSERT_EQ(Pinned.size(), 10u);
  for (const SimdPath Path : AvailableSimdPaths()) {
    for (const int Jobs : {1, 2, 3, 7}) {
      SCOPED_TRACE(SimdPathName(Path) + ", " + std::to_string(Jobs) + " jobs");
      const std::string Folder =
          TestHomeFolder() + "/" + SimdPathName(Path) + "-" + std::to_string(Jobs);
      std::filesystem::create_directory(Folder);
      RunSmallJob(Folder, false, SimdPathName(Path), Jobs);
      RunSmallJob(Folder, true, SimdPathName(Path), Jobs);
      EXPECT_EQ(DigestsOfFilesIn(Folder), Pinned);
    }
  }
}

}  // namespace
