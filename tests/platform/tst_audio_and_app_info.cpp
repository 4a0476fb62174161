// The desktop audio player on Qt Multimedia (with and without an audio
// output, without the media module) and the desktop package information;
// every athan sound decodes with the FFmpeg backend.
#include "fakes/test_main.h"
#include "fakes/fake_audio_player.h"
#include "fakes/log_capture.h"

#include "platform/app_info.h"
#include "platform/audio_player.h"
#include "platform/media_backend.h"
#include "platform/plugin_module.h"

#include "build_settings.h"

#include <QAudioDevice>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QtTest>

using namespace Qt::StringLiterals;

// Drives the desktop audio player through playing, stopping, losing its output and lacking its
// media module, and checks the package information against the build settings. The list of audio
// outputs is shared by the whole process: tests replace it through setOutputsForTesting(), and
// cleanup() takes the replacement away after each row. The player tests look at the returned
// error, the signals and the captured log together, because a refusal has to reach the caller once
// and the log once. The athan sounds are decoded with a plain QMediaPlayer, so they need no audio
// output.
class TestAudioAndAppInfo : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void sourceUrls_data();
    void sourceUrls();
    void desktopPlayerRefusesWhatItCannotPlay();
    void withoutOutputNothingStarts_data();
    void withoutOutputNothingStarts();
    void outputGoingAwayStopsTheSound_data();
    void outputGoingAwayStopsTheSound();
    void withoutMediaModuleNothingPlays_data();
    void withoutMediaModuleNothingPlays();
    void athanSoundsDecode_data();
    void athanSoundsDecode();
    void factoryMakesTheInstalledKind();
    void desktopPackageInfo();
};

namespace {
const QString kSound = u":/assets/sounds/azan/sound1.wav"_s;
} // namespace

void TestAudioAndAppInfo::initTestCase()
{
    startMediaBackend();
}

void TestAudioAndAppInfo::cleanup()
{
    DesktopAudioPlayer::setOutputsForTesting(std::nullopt);
}

void TestAudioAndAppInfo::sourceUrls_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("url");
    QTest::newRow("asset") << ":/assets/sounds/azan/azan.wav" << "qrc:/assets/sounds/azan/azan.wav";
    QTest::newRow("qrc address") << "qrc:/a.wav" << "qrc:/a.wav";
    // The path becomes a file address with an empty host, hence the three slashes, and its space
    // has to be written as %20.
    QTest::newRow("file path") << "/tmp/a b.wav" << "file:///tmp/a%20b.wav";
}

void TestAudioAndAppInfo::sourceUrls()
{
    QFETCH(QString, source);
    QFETCH(QString, url);
    QCOMPARE(AudioPlayer::sourceUrl(source), url);
}

void TestAudioAndAppInfo::desktopPlayerRefusesWhatItCannotPlay()
{
    // With an output present, the refusals below can only come from the missing file and from
    // release().
    DesktopAudioPlayer::setOutputsForTesting(QList<QByteArray>{"speakers"});
    DesktopAudioPlayer player;
    QString error;
    QVERIFY(!player.play(u":/assets/sounds/azan/none.wav"_s, &error));
    QVERIFY2(error.contains(u"none.wav"_s), qPrintable(error));
    QVERIFY(player.play(u":/assets/sounds/azan/sound1.wav"_s, &error));
    QCOMPARE(player.source(), u":/assets/sounds/azan/sound1.wav"_s);
    QVERIFY(player.stop());
    QVERIFY(!player.isPlaying());
    player.release();
    // Without this the last check could pass on the text left by the first refusal.
    error.clear();
    QVERIFY(!player.play(u":/assets/sounds/azan/sound1.wav"_s, &error));
    QVERIFY(!error.isEmpty());
}

void TestAudioAndAppInfo::withoutOutputNothingStarts_data()
{
    QTest::addColumn<bool>("standIn");
    QTest::newRow("no output") << true;
    // The machine's own outputs, where it has none (a server, a container):
    // Qt Multimedia crashed in its audio thread when a sound started here.
    QTest::newRow("this machine") << false;
}

void TestAudioAndAppInfo::withoutOutputNothingStarts()
{
    QFETCH(bool, standIn);
    if (standIn)
        DesktopAudioPlayer::setOutputsForTesting(QList<QByteArray>{});
    else if (!QMediaDevices::audioOutputs().isEmpty() && !QMediaDevices::defaultAudioOutput().isNull())
        QSKIP("this machine has an audio output");
    DesktopAudioPlayer player;
    QSignalSpy failed(&player, &AudioPlayer::failed);
    QSignalSpy finished(&player, &AudioPlayer::finished);
    LogCapture log;
    QString error;
    QVERIFY(!player.play(kSound, &error));
    QCOMPARE(error, AudioPlayer::noOutputError());
    QVERIFY(!player.isPlaying());
    QCOMPARE(log.lines(), QStringList{u"AudioPlayer: no audio output, not playing "_s + kSound});
    // Nothing was started that could fail, end or crash later.
    QTest::qWait(500);
    // The half second of event loop gives late signals and log lines time to arrive, so these
    // checks cover the time after play() as well as the call itself.
    QVERIFY(!player.isPlaying());
    QVERIFY(failed.isEmpty() && finished.isEmpty());
    QCOMPARE(log.lines().size(), 1);
    // The callers' line of it is left out: the player wrote the one line.
    AudioPlayer::logFailure(u"play sound1: "_s, error);
    QCOMPARE(log.lines().size(), 1);

    // An output plugged in later: the same player plays.
    DesktopAudioPlayer::setOutputsForTesting(QList<QByteArray>{"headphones"});
    // The player was refused before, while the list was empty; that refusal must not stick to the
    // object.
    QVERIFY2(player.play(kSound, &error), qPrintable(error));
    QVERIFY(player.isPlaying());
    QVERIFY(player.stop());
}

void TestAudioAndAppInfo::outputGoingAwayStopsTheSound_data()
{
    QTest::addColumn<QList<QByteArray>>("before");
    QTest::addColumn<QList<QByteArray>>("after");
    QTest::addColumn<bool>("stops");
    QTest::newRow("the only output removed") << QList<QByteArray>{"speakers"} << QList<QByteArray>{} << true;
    // The sound plays on the first output of the list. Taking "headphones" away stops it although
    // "speakers" remains: the sound does not move over to the other output.
    QTest::newRow("the playing output removed, another left")
        << QList<QByteArray>{"headphones", "speakers"} << QList<QByteArray>{"speakers"} << true;
    QTest::newRow("another output removed")
        << QList<QByteArray>{"headphones", "speakers"} << QList<QByteArray>{"headphones"} << false;
    QTest::newRow("an output added") << QList<QByteArray>{"speakers"} << QList<QByteArray>{"speakers", "hdmi"} << false;
}

void TestAudioAndAppInfo::outputGoingAwayStopsTheSound()
{
    QFETCH(QList<QByteArray>, before);
    QFETCH(QList<QByteArray>, after);
    QFETCH(bool, stops);
    DesktopAudioPlayer::setOutputsForTesting(before);
    DesktopAudioPlayer player;
    QSignalSpy failed(&player, &AudioPlayer::failed);
    QString error;
    QVERIFY2(player.play(kSound, &error), qPrintable(error));
    QVERIFY(player.isPlaying());

    // Capturing starts after play(), so the lines compared below come from the change of outputs
    // alone.
    LogCapture log;
    DesktopAudioPlayer::setOutputsForTesting(after);
    // No event loop runs in between, so the player has to react within the call that changes the
    // list.
    QCOMPARE(player.isPlaying(), !stops);
    if (stops) {
        QCOMPARE(failed.size(), 1);
        QCOMPARE(failed[0][0].toString(), AudioPlayer::noOutputError());
        QCOMPARE(log.lines(), QStringList{u"AudioPlayer: the audio output went away, stopped "_s + kSound});
    } else {
        QVERIFY(failed.isEmpty());
        QVERIFY(log.lines().isEmpty());
    }
    // A stopped player does not report the outputs' changes.
    QVERIFY(player.stop());
    // An empty list would stop a playing sound, so the count shows that the stopped player ignores
    // it: still 1 in the rows that lost their output, still 0 in the others.
    DesktopAudioPlayer::setOutputsForTesting(QList<QByteArray>{});
    QCOMPARE(failed.size(), stops ? 1 : 0);
}

void TestAudioAndAppInfo::withoutMediaModuleNothingPlays_data()
{
    QTest::addColumn<QByteArray>("file"); // the module file's bytes; empty: no file
    QTest::newRow("missing") << QByteArray();
    // The literal is split after \x7f because E is a hexadecimal digit and would otherwise be read
    // as part of the escape.
    QTest::newRow("not a library") << QByteArray("\x7f" "ELF cut short");
}

void TestAudioAndAppInfo::withoutMediaModuleNothingPlays()
{
    QFETCH(QByteArray, file);
    QTemporaryDir dir;
    // The file name comes from the build settings, and the log line checked below has to contain
    // this same full path.
    const QString path = dir.path() + u"/"_s + QStringLiteral(SUMAVEL_MEDIA_MODULE_FILE);
    if (!file.isEmpty()) {
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly) && out.write(file) == file.size());
    }
    PluginModule::setDirectoryForTesting(dir.path());
    // The guard also runs when a QVERIFY leaves the function early, so later tests find the real
    // module directory again.
    const auto restore = qScopeGuard([] { PluginModule::setDirectoryForTesting({}); });

    LogCapture log;
    DesktopAudioPlayer player;
    QSignalSpy failed(&player, &AudioPlayer::failed);
    QString error;
    // A missing module gives callers the same error as a missing output. The second round shows
    // that the refusal repeats while the log line does not.
    for (int attempt = 0; attempt < 2; ++attempt) {
        QVERIFY(!player.play(kSound, &error));
        QCOMPARE(error, AudioPlayer::noOutputError());
        QVERIFY(!player.isPlaying());
    }
    QVERIFY(DesktopAudioPlayer::outputIds().isEmpty());
    QVERIFY(!MediaBackend::instance());
    // One line for the process, whatever asked after the module.
    QCOMPARE(log.lines().size(), 1);
    QVERIFY2(log.lines().first().startsWith(u"AudioPlayer: cannot load "_s + path + u": "_s), qPrintable(log.lines().first()));
    // Stopping and releasing must also work on a player that had no backend at any time, and must
    // not report a failure.
    QVERIFY(player.stop());
    player.release();
    QVERIFY(failed.isEmpty());
}

void TestAudioAndAppInfo::athanSoundsDecode_data()
{
    QTest::addColumn<QString>("name");
    // The names are listed by hand: a new sound is checked only once it is added here.
    for (const char *name : {"azan", "azan_1", "azan_fajr", "azan_madina", "sound1", "sound2", "sound3", "sound4", "sound5"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

void TestAudioAndAppInfo::athanSoundsDecode()
{
    QFETCH(QString, name);
    QMediaPlayer player;
    player.setSource(QUrl(AudioPlayer::sourceUrl(u":/assets/sounds/azan/"_s + name + u".wav"_s)));
    // Loading runs in the event loop. Waiting for either outcome lets a broken file fail at the
    // error check below and not after the full ten seconds.
    QTRY_VERIFY_WITH_TIMEOUT(player.mediaStatus() == QMediaPlayer::LoadedMedia || player.error() != QMediaPlayer::NoError,
                             10000);
    QCOMPARE(player.error(), QMediaPlayer::NoError);
    // The duration is in milliseconds, so a sound that is cut short to ten seconds or less fails.
    QVERIFY2(player.duration() > 10000, qPrintable(QString::number(player.duration())));
}

void TestAudioAndAppInfo::factoryMakesTheInstalledKind()
{
    {
        // The fakes replace the factory only while this object lives. The block ends before the
        // second create(), which therefore makes a desktop player again.
        FakeAudioPlayers fakes;
        auto player = AudioPlayer::create();
        // The spy is attached before play(), so the signal cannot be missed. The long wait is only
        // an upper limit, as it returns when the signal comes.
        QSignalSpy finished(player.get(), &AudioPlayer::finished);
        fakes.shared->finishAfterMs = 10;
        QVERIFY(player->play(u"x.wav"_s));
        QVERIFY(finished.wait(30000));
        QCOMPARE(fakes.calls(), QStringList{u"play x.wav"_s});
    }
    auto desktop = AudioPlayer::create();
    QVERIFY(dynamic_cast<DesktopAudioPlayer *>(desktop.get()));
}

void TestAudioAndAppInfo::desktopPackageInfo()
{
    const auto info = AppInfo::instance().packageInfo();
    QVERIFY(info);
    QCOMPARE(info->version, QString::fromUtf8(BuildSettings::appVersion));
    QCOMPARE(info->buildNumber, QString::fromUtf8(BuildSettings::buildNumber));
    QCOMPARE(info->bundleId, QString::fromUtf8(BuildSettings::bundleId));
    // The comparison above would also hold for two empty texts, so the identifier is checked for
    // content as well.
    QVERIFY(!info->bundleId.isEmpty());
    QVERIFY(!AppInfo::instance().osVersion().isEmpty());
}

SUMAVEL_TEST_GUILESS_MAIN(TestAudioAndAppInfo)
#include "tst_audio_and_app_info.moc"
