// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What went wrong with a file, in words for a message (to stand in brackets or after the
// name), from the errno value that the file routines hand up.

#include <string>

// Why writing Path failed with Error: for a name that holds a device, a pipe or a socket
// (which the program never writes a file into, so the refusal is no matter of
// permissions) what is there, "a device (not a file)", "a pipe (FIFO, not a file)",
// "a socket (not a file)"; otherwise the system's text ("No space left on device").
std::string WriteFailureText(const std::string& Path, int Error);
