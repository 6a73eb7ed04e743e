// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The readers of files that come from outside (protocols, recordings, settings and
// profile files, diaries, the start of a recording, calibrator recordings, the material
// of a report) and the writers of what the program derives from them (the tables and JSON
// of the evidence, the pack's SHA256SUMS and manifest.json), each fed one input and
// checked for what must hold of any input. The
// fuzz targets call them with libFuzzer's inputs; the corpus test replays the inputs kept
// in corpus/ in every test run. A broken rule aborts with a message.

#include <string>
#include <string_view>

// The readers by name:
//   "protocol"      the protocol's text
//   "protocolfile"  a protocol file, with the limits of its size and lines
//   "recording"     a recording's spectrum and peaks
//   "container"     FFmpeg's reader alone, on a phone or video container
//   "ini"           a sound profile and the ini layer
//   "settings"      the settings file with the sections of the windows, saved and read again
//   "diary"         the hum diary, written and read again
//   "bext"          the start in a Broadcast Wave chunk
//   "filename"      the start in a recording's name and as typed
//   "evidence"      band levels, intervals and spectrogram of a recording, and their texts
//   "calibrator"    a recording of a sound calibrator
//   "report"        a report's material: a protocol, a diary and a recording, in parts
//                   split at lines "%%", and its summary
//   "manifest"      SHA256SUMS and manifest.json of names and texts split at lines "%%"
// Folder is a private folder for the files a reader needs the input written to.
void FeedReader(const std::string& Reader, std::string_view Input, const std::string& Folder);
