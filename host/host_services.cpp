/*
 * Answers the app's platform channels on the desktop, from widgets and compass to mail, PDF pages
 * and recitation audio; install connects them. The widget handlers share m_group, the in-memory
 * app-group store that the constructor loads: a call changes entries, mirrors the preferences and
 * then saves. Between holdWrites and releaseWrites such saves are only queued, and releaseWrites,
 * which the destructor also runs, carries them out. The compass timer serves one listener at a
 * time.
 */
#include "host_services.h"
#include "base/log_categories.h"

#include "amr_decoder.h"
#include "pdf_pages.h"

#include "base/ordered_json.h"
#include "core/prefs.h"
#include "platform/clock.h"
#include "platform/desktop/desktop_host_channels.h"
#include "services/widget_bridge.h"
#include "base/atomic_file.h"
#include "base/typed_store_file.h"

#include <QBuffer>
#include <cmath>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QRegularExpression>
#include <QSysInfo>
#include <QUuid>
#include <utility>

namespace {
// Wraps a value as a successful reply; errors are reported through ChannelReply::failure instead.
ChannelReply answer(const QVariant &value) { return {value, {}}; }

// Preferences copied under the same names into the app-group store at each widget call. A key
// missing from the preferences is removed from the store too, so no outdated setting stays behind.
// Manual_Location is not listed because mirrorManualLocation has to check and rewrite it first.
const QStringList kMirroredKeys = {
    QStringLiteral("Selected_Calculation_Method"), QStringLiteral("Selected_Juristic_Method"),
    QStringLiteral("Selected_Adjust_Method"),      QStringLiteral("Selected_Time_Format_Method"),
    QStringLiteral("Selected_Daylight_Saving_Time"), QStringLiteral("Selected_Prayer_Notification_On_or_Off"),
    QStringLiteral("Selected_Imsak_Time"),
    QStringLiteral("Fajr"), QStringLiteral("Dhuhr"), QStringLiteral("Asr"), QStringLiteral("Maghrib"),
    QStringLiteral("Isha"), QStringLiteral("isAutolocation"), QStringLiteral("TimeZoneHourDifference"),
    QStringLiteral("ManualLocationTimeZone"),
};


// Breaks the text at 76 characters, the longest line MIME allows for base64. 100 bytes encode to
// 136 characters, giving lines of 76 and 60, each ended by "\r\n". Empty data gives no line at
// all.
QByteArray base64Lines(const QByteArray &data)
{
    const QByteArray b64 = data.toBase64();
    QByteArray out;
    for (qsizetype i = 0; i < b64.size(); i += 76)
        out += b64.mid(i, 76) + "\r\n";
    return out;
}

// A header value as one line: plain ASCII as it is, anything else as an
// encoded word. Line breaks are never written raw, so a value cannot add
// headers of its own.
QByteArray encodedHeader(const QString &text)
{
    bool plain = true;
    for (const QChar c : text)
        plain = plain && c.unicode() >= 0x20 && c.unicode() < 0x7f;
    if (plain)
        return text.toLatin1();
    // For example, "é" is C3 A9 in UTF-8 and becomes "=?UTF-8?B?w6k=?=".
    return "=?UTF-8?B?" + text.toUtf8().toBase64() + "?=";
}

// An address header: only a plain address (no line breaks, controls,
// spaces or more than one address) is accepted; empty when refused.
QByteArray addressHeader(const QString &text)
{
    static const QRegularExpression address(QStringLiteral("^[^\\s@,;:<>()\\[\\]\"\\\\]+@[^\\s@,;:<>()\\[\\]\"\\\\]+$"));
    const QString trimmed = text.trimmed();
    // The pattern excludes blanks and separators but would let other controls and letters outside
    // ASCII through, so those are refused first. What remains is ASCII, and toLatin1 loses
    // nothing.
    for (const QChar c : trimmed)
        if (c.unicode() < 0x20 || c.unicode() >= 0x7f)
            return {};
    return address.match(trimmed).hasMatch() ? trimmed.toLatin1() : QByteArray();
}

// A file name inside a quoted header parameter: quotes, backslashes and
// controls become "_".
QByteArray quotedParameter(const QString &text)
{
    // Works on a copy: a"b.pdf becomes a_b.pdf. Letters outside ASCII are kept here and turned
    // into an encoded word by encodedHeader.
    QString safe = text;
    for (QChar &c : safe)
        if (c.unicode() < 0x20 || c == QLatin1Char('"') || c == QLatin1Char('\\') || c.unicode() == 0x7f)
            c = QLatin1Char('_');
    return encodedHeader(safe);
}

// A MIME type token (type "/" subtype); text/plain for anything else.
QByteArray mimeTypeHeader(const QString &text)
{
    static const QRegularExpression token(QStringLiteral("^[A-Za-z0-9!#$&^_.+-]+/[A-Za-z0-9!#$&^_.+-]+$"));
    return token.match(text).hasMatch() ? text.toLatin1() : QByteArrayLiteral("text/plain");
}
} // namespace

HostServices::HostServices(const QString &dataDir, QObject *parent) : QObject(parent), m_dataDir(dataDir)
{
    // A damaged app-group store keeps what it or its last good copy still
    // holds intact; the damaged file is copied aside (the next save replaces
    // it), never moved away before a good one is written.
    const TypedStoreFile::Recovered loaded = TypedStoreFile::loadRecovering(appGroupStorePath());
    m_group = loaded.values;
    // A missing store is the normal state of a new data folder, so it starts empty without a
    // warning.
    if (!loaded.whole() && loaded.file.status != TypedStoreFile::Status::Missing) {
        qCWarning(lcHost).noquote() << "HostServices: damaged app-group store kept as"
                                    << TypedStoreFile::copyAside(appGroupStorePath())
                                    << QStringLiteral("(%1 entries from its last good copy, %2 lost)")
                                           .arg(loaded.fromPrevious.size())
                                           .arg(loaded.lost.size());
    }
    m_compassTimer.setInterval(100);
}

QString HostServices::appGroupDir() const
{
    return m_dataDir + QStringLiteral("/AppGroup");
}

QString HostServices::appGroupStorePath() const
{
    return appGroupDir() + QStringLiteral("/preferences.json");
}

// Changes the store in memory only; the caller has to run saveGroup for it to reach the disk.
void HostServices::setGroup(const QString &key, const QVariant &value)
{
    m_group.insert(key, TypedStoreFile::normalise(value));
}

HostServices::~HostServices()
{
    // Writes still held when the services end are carried out here instead of being lost.
    releaseWrites();
}

// From here on saves are only noted: a flag for the store, and the bytes by name for other files.
// They reach the disk in releaseWrites.
void HostServices::holdWrites()
{
    m_holding = true;
}

void HostServices::releaseWrites()
{
    // Has to be cleared before the writes below, since saveGroup and writeFile would otherwise
    // queue their work again. It also means writeFile does not insert into m_filesPending while
    // the loop walks it.
    m_holding = false;
    if (std::exchange(m_groupPending, false))
        saveGroup();
    for (auto it = m_filesPending.cbegin(); it != m_filesPending.cend(); ++it)
        writeFile(it.key(), it.value());
    m_filesPending.clear();
}

// Saves the whole store as it stands at the moment of writing. Several calls during a hold
// therefore end in a single write, which carries the latest values.
void HostServices::saveGroup()
{
    if (m_holding) {
        m_groupPending = true;
        return;
    }
    QString error;
    if (!TypedStoreFile::save(appGroupStorePath(), m_group, &error))
        qCWarning(lcHost).noquote() << "HostServices: cannot save app-group store:" << error;
}

// Writes a file of the app-group folder, name being relative to it. During a hold true means only
// that the bytes are queued, and a later call with the same name replaces them, so just the last
// content is written.
bool HostServices::writeFile(const QString &name, const QByteArray &bytes)
{
    if (m_holding) {
        m_filesPending.insert(name, bytes);
        return true;
    }
    QString error;
    if (AtomicFile::write(appGroupDir() + QLatin1Char('/') + name, bytes, &error, AtomicFile::Access::Private))
        return true;
    qCWarning(lcHost).noquote() << "HostServices: cannot save" << name + QStringLiteral(", the last copy is kept:") << error;
    return false;
}

// Changes m_group without saving it; widgetCall does that afterwards.
void HostServices::mirrorPrayerSettings()
{
    const Prefs &prefs = Prefs::instance();
    for (const QString &key : kMirroredKeys) {
        if (prefs.contains(key))
            setGroup(key, prefs.value(key));
        else
            m_group.remove(key);
    }
    mirrorManualLocation();
}

void HostServices::mirrorManualLocation()
{
    // The app's manual place ("lat,lng" text) goes to the widget as compact
    // JSON {"lat", "long"}; with automatic location there is none.
    const QString key = QStringLiteral("Manual_Location");
    const Prefs &prefs = Prefs::instance();
    // A missing isAutolocation counts as automatic, so a manual place is passed on only when that
    // setting is explicitly false.
    if (prefs.getBool(QStringLiteral("isAutolocation")).value_or(true) || !prefs.contains(key)) {
        m_group.remove(key);
        return;
    }
    const QStringList parts = prefs.getString(key).value_or(QString()).split(QLatin1Char(','));
    bool okLat = false;
    bool okLng = false;
    // Needs exactly two parts: "51.5, -0.12" gives 51.5 and -0.12, the blank being trimmed.
    // Decimal commas, as in "51,5,-0,12", make four parts and leave both flags false.
    const double lat = parts.size() == 2 ? parts[0].trimmed().toDouble(&okLat) : 0.0;
    const double lng = parts.size() == 2 ? parts[1].trimmed().toDouble(&okLng) : 0.0;
    if (!okLat || !okLng || !std::isfinite(lat) || !std::isfinite(lng) || std::fabs(lat) > 90 || std::fabs(lng) > 180) {
        qCWarning(lcHost).noquote() << "HostServices: unreadable Manual_Location, not given to the widget";
        m_group.remove(key);
        return;
    }
    const OrderedJsonObject place{{QStringLiteral("lat"), lat}, {QStringLiteral("long"), lng}};
    setGroup(key, QString::fromUtf8(place.toJson()));
}

bool HostServices::hasWatchSettings() const
{
    return m_group.contains(QStringLiteral("WatchSettings"));
}

// Reads the stored text back and keeps just the keys WidgetBridge lists, in that order. Missing or
// unreadable settings give an empty object rather than an error.
QByteArray HostServices::watchSettingsJson() const
{
    const QVariantMap settings = m_group.value(QStringLiteral("WatchSettings")).isValid()
        ? QJsonDocument::fromJson(m_group.value(QStringLiteral("WatchSettings")).toString().toUtf8()).toVariant().toMap()
        : QVariantMap();
    OrderedJsonObject o;
    for (const QString &key : WidgetBridge::watchSettingsKeys())
        if (settings.contains(key))
            o.insert(key, settings.value(key));
    return o.toJson();
}

void HostServices::startCompass(ChannelEventStream *stream)
{
    // Drops the connection made for an earlier listener; otherwise each new listen request would
    // add another event per tick.
    disconnect(&m_compassTimer, nullptr, nullptr, nullptr);
    // The stream is the connection's context, so the connection ends with it and the captured
    // pointer is not used afterwards.
    connect(&m_compassTimer, &QTimer::timeout, stream, [this, stream] {
        double heading = 0;
        if (m_heading) {
            heading = *m_heading;
        } else {
            // One degree per tick, with 359 followed by 0. m_sweep is a member, so a new listener
            // continues where the last one stopped.
            m_sweep = std::fmod(m_sweep + 1.0, 360.0);
            heading = m_sweep;
        }
        emit stream->event(QVariantMap{{QStringLiteral("magneticHeading"), heading},
                                       {QStringLiteral("trueHeading"), heading},
                                       {QStringLiteral("accuracy"), 5.0}});
    });
    // A fixed heading is reported once, as a sensor reports only a change;
    // the sweep moves a degree ten times a second.
    if (!m_heading)
        m_compassTimer.start(100);
    // Emits the timeout by hand on the next pass of the event loop. The sweep thus reports without
    // waiting 100 ms, and a fixed heading, for which the timer is not started, is reported at all.
    // The empty braces fill the signal's private argument.
    QTimer::singleShot(0, &m_compassTimer, [this] { emit m_compassTimer.timeout({}); });
}

// Handlers registered here capture this, so this object has to live for as long as the channels
// may call them.
void HostServices::install(DesktopHostChannels *channels)
{
    const QString widgets = QStringLiteral("sumavel/widgets");
    // Gives the widget methods a common ending: store puts the call's own values into m_group,
    // then the preferences are mirrored, the time is stamped, and one saveGroup writes all of it
    // together. A new widget method should go through this wrapper, or its changes stay in memory.
    auto widgetCall = [this](auto store) {
        return [this, store](const QVariant &args) {
            store(args.toMap());
            mirrorPrayerSettings();
            setGroup(QStringLiteral("WidgetUpdatedAt"), Clock::instance().now().toString(Qt::ISODate));
            saveGroup();
            return answer({});
        };
    };
    channels->registerMethod(widgets, QStringLiteral("updateWidgetData"), widgetCall([this](const QVariantMap &) {
        // A missing counter reads as 0, so the first call stores 1.
        setGroup(QStringLiteral("WidgetReloadCount"), m_group.value(QStringLiteral("WidgetReloadCount")).toInt() + 1);
    }));
    channels->registerMethod(widgets, QStringLiteral("updateLocation"), widgetCall([this](const QVariantMap &m) {
        // An empty or missing city leaves WidgetCity as it was; savePrayerTimes falls back on that
        // entry.
        const QString city = m.value(QStringLiteral("city")).toString();
        if (!city.isEmpty())
            setGroup(QStringLiteral("WidgetCity"), city);
    }));
    channels->registerMethod(widgets, QStringLiteral("setThemeColor"), widgetCall([this](const QVariantMap &m) {
        setGroup(QStringLiteral("ThemeColorName"), m.value(QStringLiteral("name")).toString());
        setGroup(QStringLiteral("ThemeColorValue"), m.value(QStringLiteral("colorValue")).toLongLong());
    }));
    channels->registerMethod(widgets, QStringLiteral("syncSettings"), widgetCall([this](const QVariantMap &m) {
        setGroup(QStringLiteral("TimeFormatMethod"), m.value(QStringLiteral("timeFormatMethod")).toInt());
        // The name arrives as "themeColor" here and as "name" in setThemeColor. Both methods fill
        // the same two entries, so the later call decides.
        setGroup(QStringLiteral("ThemeColorName"), m.value(QStringLiteral("themeColor")).toString());
        setGroup(QStringLiteral("ThemeColorValue"), m.value(QStringLiteral("colorValue")).toLongLong());
    }));
    channels->registerMethod(widgets, QStringLiteral("sendDataToWatch"), widgetCall([this](const QVariantMap &m) {
        // Must be stored before the next line, because watchSettingsJson takes its content from
        // m_group and not from m.
        setGroup(QStringLiteral("WatchSettings"), QString::fromUtf8(OrderedJson::write(m)));
        writeFile(QStringLiteral("watch_settings.json"), watchSettingsJson());
        // Emitted before the wrapper saves the store, so a receiver gets the new settings from
        // watchSettingsJson, not from the store's file.
        emit watchSettingsChanged();
    }));
    channels->registerMethod(widgets, QStringLiteral("savePrayerTimes"), widgetCall([this](const QVariantMap &m) {
        // An empty city keeps the last name the host was given, so a hand-off
        // without a city does not erase a manual place's name.
        QString city = m.value(QStringLiteral("city")).toString();
        if (city.isEmpty())
            city = m_group.value(QStringLiteral("WidgetCity")).toString();
        else
            setGroup(QStringLiteral("WidgetCity"), city);
        const OrderedJsonObject data{{QStringLiteral("dates"), m.value(QStringLiteral("dates"))},
                                     {QStringLiteral("times"), m.value(QStringLiteral("times"))},
                                     {QStringLiteral("city"), city}};
        writeFile(QStringLiteral("prayer_times.json"), data.toJson());
    }));

    const QString shortcuts = QStringLiteral("sumavel/shortcuts");
    channels->registerMethod(shortcuts, QStringLiteral("takePending"), [this](const QVariant &) {
        // The exchange empties the pending shortcut, so it is handed out once; later calls get a
        // null value.
        const QString type = std::exchange(m_pendingShortcut, QString());
        return answer(type.isEmpty() ? QVariant() : QVariant(type));
    });

    channels->registerMethod(QStringLiteral("sumavel/legacy_defaults"), QStringLiteral("read"), [this](const QVariant &) {
        QFile file(m_dataDir + QStringLiteral("/legacy_defaults.json"));
        // No file means there are no old values and gives an empty map. A file that cannot be
        // opened, or does not hold a JSON object, is a failure, so the caller can tell the two
        // apart.
        if (!file.exists())
            return answer(QVariantMap());
        if (!file.open(QIODevice::ReadOnly))
            return ChannelReply::failure(file.errorString());
        QJsonParseError err{};
        const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &err);
        if (err.error != QJsonParseError::NoError || !doc.isObject())
            return ChannelReply::failure(QStringLiteral("legacy_defaults.json: ") + err.errorString());
        return answer(doc.object().toVariantMap());
    });

    ChannelEventStream *compass = channels->eventStream(QStringLiteral("sumavel/compass"));
    connect(compass, &ChannelEventStream::listenRequested, this, [this, compass] { startCompass(compass); });
    // Stopping the timer is enough when listening ends; the old connection is dropped at the next
    // listen request.
    connect(compass, &ChannelEventStream::cancelRequested, &m_compassTimer, &QTimer::stop);

    const QString deviceInfo = QStringLiteral("sumavel/device_info");
    channels->registerMethod(deviceInfo, QStringLiteral("calendar"), [](const QVariant &) {
        return answer(QVariantMap{{QStringLiteral("calendar"), QStringLiteral("gregorian")},
                                  {QStringLiteral("locale"), QLocale().name()}});
    });
    channels->registerMethod(deviceInfo, QStringLiteral("region"), [](const QVariant &) {
        const QLocale locale;
        // A locale without a territory gets the same two keys with empty texts, so the reply keeps
        // its shape.
        if (locale.territory() == QLocale::AnyTerritory)
            return answer(QVariantMap{{QStringLiteral("code"), QString()}, {QStringLiteral("name"), QString()}});
        return answer(QVariantMap{{QStringLiteral("code"), QLocale::territoryToCode(locale.territory())},
                                  {QStringLiteral("name"), QLocale::territoryToString(locale.territory())}});
    });

    const QString mail = QStringLiteral("sumavel/mail");
    channels->registerMethod(mail, QStringLiteral("compose"), [this](const QVariant &args) {
        const QVariantMap m = args.toMap();
        const QString outbox = m_dataDir + QStringLiteral("/outbox");
        QDir().mkpath(outbox);
        // The recipient is checked before the message is built, so a refused address leaves no
        // file in the outbox.
        const QByteArray to = addressHeader(m.value(QStringLiteral("to")).toString());
        if (to.isEmpty()) {
            qCWarning(lcHost).noquote() << "HostServices: mail refused, not a plain recipient address";
            return ChannelReply::failure(QStringLiteral("HostServices: the recipient is not a plain address"));
        }
        // Separates the parts of the message. It contains a "-", which standard base64 never does,
        // so no line of the encoded body or attachment can be taken for a boundary.
        const QByteArray boundary = "sumavel-" + QUuid::createUuid().toByteArray(QUuid::Id128);
        QByteArray eml;
        eml += "To: " + to + "\r\n";
        eml += "Subject: " + encodedHeader(m.value(QStringLiteral("subject")).toString()) + "\r\n";
        // The C locale gives the English day and month names that mail headers use, whatever the
        // device's language.
        eml += "Date: " + QLocale::c().toString(Clock::instance().now(), QStringLiteral("ddd, dd MMM yyyy HH:mm:ss t")).toUtf8() + "\r\n";
        // X-Unsent asks mail programs that know it to open the message as a draft for sending.
        eml += "X-Unsent: 1\r\nMIME-Version: 1.0\r\n";
        eml += "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\r\n\r\n";
        eml += "--" + boundary + "\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Transfer-Encoding: base64\r\n\r\n";
        eml += base64Lines(m.value(QStringLiteral("body")).toString().toUtf8());
        const QString attachment = m.value(QStringLiteral("attachmentPath")).toString();
        if (!attachment.isEmpty()) {
            QFile file(attachment);
            if (file.open(QIODevice::ReadOnly)) {
                const QString name = m.value(QStringLiteral("attachmentName"), QFileInfo(attachment).fileName()).toString();
                eml += "--" + boundary + "\r\nContent-Type: " + mimeTypeHeader(m.value(QStringLiteral("mimeType")).toString())
                    + "\r\nContent-Disposition: attachment; filename=\"" + quotedParameter(name)
                    + "\"\r\nContent-Transfer-Encoding: base64\r\n\r\n";
                eml += base64Lines(file.readAll());
            }
        }
        // The two dashes after the boundary end the multipart message, so this has to follow the
        // last part.
        eml += "--" + boundary + "--\r\n";
        const QString path = outbox + QStringLiteral("/mail-")
            + Clock::instance().now().toString(QStringLiteral("yyyyMMdd-HHmmsszzz")) + QStringLiteral(".eml");
        QString error;
        if (!AtomicFile::write(path, eml, &error)) {
            qCWarning(lcHost).noquote() << "HostServices: mail not written:" << error;
            return ChannelReply::failure(error);
        }
        qCInfo(lcHost).noquote() << "HostServices: mail written to" << path;
        return answer(true);
    });
    channels->registerMethod(mail, QStringLiteral("deviceModel"), [](const QVariant &) {
        return answer(QStringLiteral("Desktop (%1)").arg(QSysInfo::prettyProductName()));
    });

    const QString pdf = QStringLiteral("sumavel/pdf");
    channels->registerMethod(pdf, QStringLiteral("pageCount"), [](const QVariant &args) {
        const PdfPages *pages = PdfPages::instance();
        if (!pages)
            return ChannelReply::failure(QStringLiteral("no PDF module"));
        // A negative count stands for a file that could not be opened; 0 is passed on as an
        // ordinary answer.
        const int count = pages->pageCount(args.toMap().value(QStringLiteral("path")).toString());
        if (count < 0)
            return ChannelReply::failure(QStringLiteral("cannot open the PDF file"));
        return answer(count);
    });
    channels->registerMethod(pdf, QStringLiteral("renderPage"), [](const QVariant &args) {
        const PdfPages *pages = PdfPages::instance();
        if (!pages)
            return ChannelReply::failure(QStringLiteral("no PDF module"));
        const QVariantMap m = args.toMap();
        QString error;
        const QByteArray png = pages->renderPage(m.value(QStringLiteral("path")).toString(),
                                                 m.value(QStringLiteral("index")).toInt(),
                                                 m.value(QStringLiteral("width")).toInt(), &error);
        // The error text decides about failure, not the image, so an empty image without an error
        // would still be answered.
        if (!error.isEmpty())
            return ChannelReply::failure(error);
        return answer(png);
    });

    // Recitations arrive as AMR-NB; the app plays the WAV decoded here.
    channels->registerMethod(QStringLiteral("quran/amr_audio"), QStringLiteral("decodeAmrToWav"), [](const QVariant &args) {
        const QVariantMap m = args.toMap();
        QString error;
        if (!AmrDecoder::decodeToWav(m.value(QStringLiteral("input")).toString(),
                                     m.value(QStringLiteral("output")).toString(), &error)) {
            qCWarning(lcHost).noquote() << "HostServices: decodeAmrToWav:" << error;
            // A failed decoding is an ordinary answer of false; its reason goes to the log and not
            // to the caller.
            return answer(false);
        }
        return answer(true);
    });
}
