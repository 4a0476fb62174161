#pragma once

#include <QString>

// Decodes an audio file that FFmpeg's libraries read (AMR-NB recitations)
// into a 16-bit PCM WAV file, for the channel quran/amr_audio. The WAV file
// is written to a temporary name and renamed into place when complete.
class AmrDecoder
{
public:
    // True when output holds the decoded audio; false with the reason.
    static bool decodeToWav(const QString &input, const QString &output, QString *error);
};
