#pragma once
// The readers of files that come from outside (protocols, recordings, settings and
// profile files, diaries), each fed one input and checked for what must hold of any input. The
// fuzz targets call them with libFuzzer's inputs; the corpus test replays the inputs kept
// in corpus/ in every test run. A broken rule aborts with a message.

#include <string>
#include <string_view>

// The readers by name: "protocol", "recording", "container" (FFmpeg's reader alone), "ini", "diary".
// Folder is a private folder for the files a reader needs the input written to.
void FeedReader(const std::string& Reader, std::string_view Input, const std::string& Folder);
