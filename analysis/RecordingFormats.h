// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The kinds of recording the readers take (libsndfile's, then FFmpeg's), as the filter of
// an open dialog (UserDialogs.h): phones' and cameras' files beside the sound files.

constexpr const char* RecordingsFileFilter =
    "Recordings|*.wav *.flac *.ogg *.oga *.opus *.mp3 *.aif *.aiff *.m4a *.mp4 *.mov *.3gp *.3g2 "
    "*.amr *.aac "
    "*.wma *.webm *.mkv *.mka *.avi *.mts|All files|*";
