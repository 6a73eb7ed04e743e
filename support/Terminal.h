// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Whether a standard stream of the command-line tools is a terminal: progress lines and
// questions go to a person only there.

constexpr int StandardInput = 0;
constexpr int StandardError = 2;

bool IsTerminal(int FileDescriptor);
