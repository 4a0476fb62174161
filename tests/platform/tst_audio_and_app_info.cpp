// The desktop audio player on Qt Multimedia and the desktop package
// information; every athan sound decodes with the FFmpeg backend.
#include "fakes/test_main.h"
#include "fakes/fake_audio_player.h"

#include "platform/app_info.h"
#include "platform/audio_player.h"

#include "build_settings.h"

#include <QMediaPlayer>
#include <QtTest>

using namespace Qt::StringLiterals;

class TestAudioAndAppInfo : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void sourceUrls_data();
    void sourceUrls();
    void desktopPlayerRefusesWhatItCannotPlay();
    void athanSoundsDecode_data();
    void athanSoundsDecode();
    void factoryMakesTheInstalledKind();
    void desktopPackageInfo();
};

void TestAudioAndAppInfo::initTestCase()
{
    DesktopAudioPlayer::selectBackend();
}

void TestAudioAndAppInfo::sourceUrls_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("url");
    QTest::newRow("asset") << ":/assets/sounds/azan/azan.wav" << "qrc:/assets/sounds/azan/azan.wav";
    QTest::newRow("qrc address") << "qrc:/a.wav" << "qrc:/a.wav";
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
    DesktopAudioPlayer player;
    QString error;
    QVERIFY(!player.play(u":/assets/sounds/azan/none.wav"_s, &error));
    QVERIFY2(error.contains(u"none.wav"_s), qPrintable(error));
    QVERIFY(player.play(u":/assets/sounds/azan/sound1.wav"_s, &error));
    QCOMPARE(player.source(), u":/assets/sounds/azan/sound1.wav"_s);
    QVERIFY(player.stop());
    QVERIFY(!player.isPlaying());
    player.release();
    error.clear();
    QVERIFY(!player.play(u":/assets/sounds/azan/sound1.wav"_s, &error));
    QVERIFY(!error.isEmpty());
}

void TestAudioAndAppInfo::athanSoundsDecode_data()
{
    QTest::addColumn<QString>("name");
    for (const char *name : {"azan", "azan_1", "azan_fajr", "azan_madina", "sound1", "sound2", "sound3", "sound4", "sound5"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

void TestAudioAndAppInfo::athanSoundsDecode()
{
    QFETCH(QString, name);
    QMediaPlayer player;
    player.setSource(QUrl(AudioPlayer::sourceUrl(u":/assets/sounds/azan/"_s + name + u".wav"_s)));
    QTRY_VERIFY_WITH_TIMEOUT(player.mediaStatus() == QMediaPlayer::LoadedMedia || player.error() != QMediaPlayer::NoError,
                             10000);
    QCOMPARE(player.error(), QMediaPlayer::NoError);
    QVERIFY2(player.duration() > 10000, qPrintable(QString::number(player.duration())));
}

void TestAudioAndAppInfo::factoryMakesTheInstalledKind()
{
    {
        FakeAudioPlayers fakes;
        auto player = AudioPlayer::create();
        QSignalSpy finished(player.get(), &AudioPlayer::finished);
        fakes.shared->finishAfterMs = 10;
        QVERIFY(player->play(u"x.wav"_s));
        QVERIFY(finished.wait(2000));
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
    QVERIFY(!info->bundleId.isEmpty());
    QVERIFY(!AppInfo::instance().osVersion().isEmpty());
}

SUMAVEL_TEST_GUILESS_MAIN(TestAudioAndAppInfo)
#include "tst_audio_and_app_info.moc"
