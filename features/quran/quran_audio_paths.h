#pragma once

#include <QString>
#include <chrono>
#include <qcoro/qcorotask.h>

class CloudFiles;

// Names and places of the verse recitations: one AMR file per verse in the
// cloud file store, kept after its first download in the documents
// directory, and decoded for playing into the temporary directory.
class QuranAudioPaths
{
public:
    // "S" and the chapter without leading zeros (S1, S114).
    static QString subFolder(int chapter);
    // S002A255.amr
    static QString fileName(int chapter, int verse);
    // gs://<bucket>/HolyQuran/S2/S002A255.amr, the bucket a build setting.
    static QString storageUrl(int chapter, int verse);
    // The storage path of a gs:// address in the application's bucket;
    // empty for any other address.
    static QString storagePath(const QString &url);
    // <documents>/Quran/S2/S002A255.wav (the AMR bytes as downloaded).
    static QString localPath(const QString &documentsDir, int chapter, int verse);
    // <temporary>/quran_decoded_S002A255.wav
    static QString decodedPath(const QString &temporaryDir, const QString &localPath);
    static QString _pad3(int n);

    // Downloads the object at a gs:// address to the destination through a
    // temporary name beside it, within the time limit. Empty on success,
    // else the cause; on any failure neither file is left, and a download
    // abandoned at the limit removes its own file when it ends.
    static QCoro::Task<QString> download(CloudFiles *files, QString url, QString destination,
                                         std::chrono::milliseconds limit);
};
