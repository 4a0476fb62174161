// What a screen reader gets: the app runs in a real window on a private X
// server, with a private session bus on which the accessibility bus starts,
// and the tree the app publishes there is read back over D-Bus as a reader
// would (roles, names, descriptions, texts, states, actions). Each row opens
// a page (the onboarding, the first-launch theme sheet, the dashboard, every
// route) on a fresh root application and fails when a shown text is not in
// the tree, when a control has no name or no action, when a name carries
// markup, or when the page under a sheet can still be reached. Each row
// prints the number of objects read and the names of the controls.
//
// The rows are split over ctest entries by SUMAVEL_READER_SHARD ("index/count").
#include "fakes/test_main.h"
#include "fakes/explore_routes.h"
#include "fakes/explore_world.h"
#include "fakes/fake_clock.h"
#include "fakes/layout_walk.h"
#include "fakes/quick_support.h"
#include "fakes/settle_drawn.h"
#include "fakes/tap_targets.h"
#include "fakes/test_support.h"

#include "app/app_root.h"
#include "core/l10n.h"
#include "core/prefs.h"
#include "features/app_settings/theme_color_state.h"
#include "platform/audio_player.h"

#include <QAccessible>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDir>
#include <QElapsedTimer>
#include <QQmlComponent>
#include <QQuickView>
#include <QRegularExpression>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// The X server and the session bus of this process, started before the
// application is made and stopped after it is gone. The session bus starts
// the accessibility bus (at-spi2-core's launcher) when the app asks for it.
class PrivateDesktop
{
public:
    PrivateDesktop()
    {
        char folder[] = "/tmp/sumavel-reader-XXXXXX";
        if (!mkdtemp(folder)) {
            error = "no temporary folder";
            return;
        }
        m_runtime = folder;
        setenv("XDG_RUNTIME_DIR", folder, 1); // the buses' sockets, never the user's home
        setenv("GSETTINGS_BACKEND", "memory", 1);
        const std::string display = firstLine(spawn({"Xvfb", "-displayfd", "1", "-screen", "0", "1280x1024x24",
                                                     "-nolisten", "tcp"}));
        if (display.empty()) {
            error = "Xvfb did not start (scripts/setup installs it)";
            return;
        }
        setenv("DISPLAY", (":" + display).c_str(), 1);
        const std::string bus = firstLine(spawn({"dbus-daemon", "--session", "--nofork", "--print-address=1"}));
        if (bus.empty()) {
            error = "dbus-daemon did not start (scripts/setup installs it)";
            return;
        }
        setenv("DBUS_SESSION_BUS_ADDRESS", bus.c_str(), 1);
        // A desktop session starts the accessibility bus at login; here the
        // first question for its address starts it.
        if (firstLine(spawn({"dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus", "/org/a11y/bus",
                             "org.a11y.Bus.GetAddress"})).empty()) {
            error = "the accessibility bus did not start (scripts/setup installs at-spi2-core)";
            return;
        }
        setenv("QT_QPA_PLATFORM", "xcb", 1);
        setenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1", 1);
    }
    ~PrivateDesktop()
    {
        for (auto it = m_children.rbegin(); it != m_children.rend(); ++it) {
            kill(it->pid, SIGTERM);
            waitpid(it->pid, nullptr, 0);
            close(it->out);
        }
        if (!m_runtime.empty())
            QDir(QString::fromStdString(m_runtime)).removeRecursively();
    }

    const char *error = nullptr;

private:
    struct Child
    {
        pid_t pid;
        int out;
    };

    // Starts the program with its standard output on a pipe; the child ends
    // with this process, however it ends.
    int spawn(const std::vector<std::string> &args)
    {
        int fds[2];
        if (pipe(fds) != 0)
            return -1;
        const pid_t parent = getpid();
        const pid_t pid = fork();
        if (pid == 0) {
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            if (getppid() != parent)
                _exit(1);
            dup2(fds[1], 1);
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, 2);
            close(fds[0]);
            std::vector<char *> argv;
            for (const std::string &a : args)
                argv.push_back(const_cast<char *>(a.c_str()));
            argv.push_back(nullptr);
            execvp(argv[0], argv.data());
            _exit(127);
        }
        close(fds[1]);
        if (pid < 0) {
            close(fds[0]);
            return -1;
        }
        m_children.push_back({pid, fds[0]});
        return fds[0];
    }

    static std::string firstLine(int fd)
    {
        std::string line;
        char c;
        while (fd >= 0 && read(fd, &c, 1) == 1 && c != '\n')
            line += c;
        return line;
    }

    std::string m_runtime;
    std::vector<Child> m_children;
};

// One object of the tree as the bus gives it.
struct Node
{
    QString path;
    int parent = -1;
    QString role;
    QString name;
    QString description;
    QString text;
    quint64 states = 0;
    QStringList actions;
    QQuickItem *item = nullptr; // the item behind it, in this process
};

constexpr int kStateChecked = 4;
constexpr int kStateEditable = 7;
constexpr int kStateShowing = 25;
constexpr int kStateVisible = 30;

bool has(const Node &node, int state)
{
    return node.states & (quint64(1) << state);
}

struct Tree
{
    QList<Node> nodes;
    QString error;
};

// Reads the tree over the accessibility bus. Runs on a thread of its own:
// the app answers on this process's main thread, which keeps running.
class BusReader
{
public:
    Tree read()
    {
        Tree tree;
        const QString name = u"screen-reader-%1"_s.arg(++s_connections);
        {
            QDBusConnection session = QDBusConnection::connectToBus(QDBusConnection::SessionBus, name + u"-session"_s);
            const QDBusMessage address = call(session, u"org.a11y.Bus"_s, u"/org/a11y/bus"_s, u"org.a11y.Bus"_s,
                                              u"GetAddress"_s);
            m_bus = QDBusConnection::connectToBus(address.arguments().value(0).toString(), name);
        }
        QDBusConnection::disconnectFromBus(name + u"-session"_s);
        if (!m_bus.isConnected()) {
            tree.error = u"the accessibility bus cannot be reached"_s;
        } else if (m_service = ownService(); m_service.isEmpty()) {
            tree.error = u"the app is not on the accessibility bus"_s;
        } else {
            walk(u"/org/a11y/atspi/accessible/root"_s, -1, &tree.nodes);
        }
        m_bus = QDBusConnection(QString());
        QDBusConnection::disconnectFromBus(name);
        return tree;
    }

private:
    QDBusMessage call(const QDBusConnection &bus, const QString &service, const QString &path, const QString &iface,
                      const QString &method, const QVariantList &args = {})
    {
        QDBusMessage message = QDBusMessage::createMethodCall(service, path, iface, method);
        message.setArguments(args);
        return bus.call(message, QDBus::Block, 60000);
    }
    QDBusMessage call(const QString &path, const QString &iface, const QString &method, const QVariantList &args = {})
    {
        return call(m_bus, m_service, path, iface, method, args);
    }
    QString property(const QString &path, const QString &name)
    {
        const QDBusMessage reply = call(path, u"org.freedesktop.DBus.Properties"_s, u"Get"_s,
                                        {u"org.a11y.atspi.Accessible"_s, name});
        return reply.arguments().value(0).value<QDBusVariant>().variant().toString();
    }

    // This process's other connection to the bus: the app's.
    QString ownService()
    {
        const QDBusMessage names = call(m_bus, u"org.freedesktop.DBus"_s, u"/org/freedesktop/DBus"_s,
                                        u"org.freedesktop.DBus"_s, u"ListNames"_s);
        for (const QString &each : names.arguments().value(0).toStringList()) {
            if (!each.startsWith(u':') || each == m_bus.baseService())
                continue;
            const QDBusMessage pid = call(m_bus, u"org.freedesktop.DBus"_s, u"/org/freedesktop/DBus"_s,
                                          u"org.freedesktop.DBus"_s, u"GetConnectionUnixProcessID"_s, {each});
            if (pid.arguments().value(0).toUInt() == uint(getpid()))
                return each;
        }
        return {};
    }

    void walk(const QString &path, int parent, QList<Node> *nodes)
    {
        if (nodes->size() > 20000)
            return;
        const QString accessible = u"org.a11y.atspi.Accessible"_s;
        Node node;
        node.path = path;
        node.parent = parent;
        node.role = call(path, accessible, u"GetRoleName"_s).arguments().value(0).toString();
        node.name = property(path, u"Name"_s);
        node.description = property(path, u"Description"_s);
        const QVariant state = call(path, accessible, u"GetState"_s).arguments().value(0);
        const QList<uint> bits = state.canConvert<QDBusArgument>() ? qdbus_cast<QList<uint>>(state) : QList<uint>();
        for (int i = 0; i < bits.size() && i < 2; ++i)
            node.states |= quint64(bits[i]) << (32 * i);
        const QStringList interfaces = call(path, accessible, u"GetInterfaces"_s).arguments().value(0).toStringList();
        if (interfaces.contains(u"org.a11y.atspi.Action"_s)) {
            const QDBusArgument actions = call(path, u"org.a11y.atspi.Action"_s, u"GetActions"_s)
                                              .arguments().value(0).value<QDBusArgument>();
            actions.beginArray();
            while (!actions.atEnd()) {
                QString actionName, description, binding;
                actions.beginStructure();
                actions >> actionName >> description >> binding;
                actions.endStructure();
                node.actions << actionName;
            }
            actions.endArray();
        }
        if (interfaces.contains(u"org.a11y.atspi.Text"_s))
            node.text = call(path, u"org.a11y.atspi.Text"_s, u"GetText"_s, {0, -1}).arguments().value(0).toString();
        const int index = int(nodes->size());
        nodes->append(node);
        const QDBusArgument children = call(path, accessible, u"GetChildren"_s).arguments().value(0).value<QDBusArgument>();
        QStringList paths;
        children.beginArray();
        while (!children.atEnd()) {
            QString service;
            QDBusObjectPath child;
            children.beginStructure();
            children >> service >> child;
            children.endStructure();
            paths << child.path();
        }
        children.endArray();
        for (const QString &child : std::as_const(paths))
            walk(child, index, nodes);
    }

    static inline std::atomic_int s_connections{0};
    QDBusConnection m_bus{QString()};
    QString m_service;
};

// Reads the tree while this thread keeps answering the reader, then finds
// the item behind each object.
Tree readTree()
{
    Tree tree;
    std::atomic_bool done{false};
    std::unique_ptr<QThread> thread(QThread::create([&] {
        tree = BusReader().read();
        done = true;
    }));
    thread->start();
    if (!QTest::qWaitFor([&] { return done.load(); }, 600000))
        qWarning("screen reader: the tree was not read in ten minutes");
    thread->wait();
    for (Node &node : tree.nodes) {
        bool number = false;
        const QAccessible::Id id = node.path.section(u'/', -1).toUInt(&number);
        QAccessibleInterface *iface = number ? QAccessible::accessibleInterface(id) : nullptr;
        node.item = iface ? qobject_cast<QQuickItem *>(iface->object()) : nullptr;
    }
    return tree;
}

// Roles a user acts on.
bool isControl(const Node &node)
{
    static const QStringList roles{u"push button"_s, u"toggle button"_s, u"check box"_s, u"radio button"_s,
                                   u"list item"_s,   u"link"_s,          u"entry"_s,     u"slider"_s,
                                   u"page tab"_s,    u"menu item"_s,    u"combo box"_s, u"spin button"_s,
                                   u"switch"_s,      u"password text"_s};
    return roles.contains(node.role) || (node.role == u"text"_s && has(node, kStateEditable));
}

// Whether pressing, toggling or moving the control does something: Qt Quick
// offers a role's usual actions on every item of the role (a button's
// Press, a check box's Toggle and Press, a slider's Increase and Decrease)
// and SetFocus, then the actions the item handles in QML; a control of Qt
// Quick Controls handles its own.
bool acts(const Node &node)
{
    if (node.item && node.item->inherits("QQuickControl"))
        return true;
    QStringList handled = node.actions;
    handled.removeAll(u"SetFocus"_s);
    int offered = 0;
    if (node.role == u"push button"_s || node.role == u"link"_s)
        offered = 1;
    else if (node.role == u"check box"_s || node.role == u"radio button"_s || node.role == u"slider"_s
             || node.role == u"spin button"_s)
        offered = 2;
    return handled.size() > offered;
}

bool isField(const Node &node)
{
    return node.role == u"entry"_s || node.role == u"password text"_s || node.role == u"text"_s;
}

QString plain(QString text)
{
    text.remove(QRegularExpression(u"[\u200e\u200f\u2066-\u2069\u061c]"_s));
    return text.simplified();
}

// The text an item draws, as read: markup taken out.
QString drawnText(QQuickItem *item)
{
    const QString text = item->property("text").toString();
    const int format = item->property("textFormat").toInt(); // PlainText 0, RichText 1, AutoText 2, StyledText 4
    const bool markup = format == 1 || format == 4 || (format == 2 && Qt::mightBeRichText(text));
    return plain(markup ? QTextDocumentFragment::fromHtml(text).toPlainText() : text);
}

QString describe(const Node &node)
{
    return u"%1 \"%2\"%3"_s.arg(node.role, node.name.left(60),
                                node.item ? u" ("_s + layout::namePath(node.item) + u')' : QString());
}

// The layer on top that holds the user: the last shown sheet, dialog or
// presented page of the overlay, or an alert put on the window beside the
// application's tree; one the keyboard's Back closes (progress boxes and
// toasts hold no one). Null when there is none.
QQuickItem *topSheet(QQuickItem *root)
{
    QQuickItem *overlay = findItem(root, u"overlay"_s);
    QList<QQuickItem *> layers = overlay ? overlay->childItems() : QList<QQuickItem *>();
    if (QQuickWindow *window = root->window()) {
        for (QQuickItem *child : window->contentItem()->childItems()) {
            if (!overlay || !child->isAncestorOf(overlay))
                layers.append(child);
        }
    }
    QQuickItem *top = nullptr;
    for (QQuickItem *layer : std::as_const(layers)) {
        if (layer->isVisible() && layer->opacity() > 0.01 && layer->width() > 0 && layer->height() > 0
            && layer->metaObject()->indexOfMethod("keyBack()") >= 0)
            top = layer;
    }
    return top;
}

struct Report
{
    QStringList faults;
    QStringList underSheet; // objects of the page under the sheet on top
    QStringList controls;
    int texts = 0; // the shown texts compared
};

// Whether the object stands for something the window shows (scrolled out
// of view or not): its item and the item's parents are visible and not
// transparent.
bool isShown(const Node &node)
{
    return node.item ? shown(node.item) : has(node, kStateVisible);
}

// The keys of the translation tables that differ from their English text:
// a name equal to one was never translated.
const QSet<QString> &translationKeys()
{
    static const QSet<QString> keys = [] {
        QSet<QString> out;
        const QHash<QString, QString> english = L10n::load(u"en"_s);
        for (auto it = english.cbegin(); it != english.cend(); ++it) {
            if (it.key() != it.value())
                out.insert(it.key());
        }
        return out;
    }();
    return keys;
}

// A key or an identifier read aloud: a known key, or words joined by
// underscores ("rate_this_app", "icon_share").
bool soundsLikeKey(const QString &said)
{
    static const QRegularExpression joined(u"^[A-Za-z][A-Za-z0-9]*(_[A-Za-z0-9()]+)+$"_s);
    return translationKeys().contains(said) || joined.match(said).hasMatch();
}

// The theme colours' circles: exactly one is marked checked, the current colour.
void checkThemeColors(const Tree &tree, Report *report)
{
    static const QRegularExpression circle(u"^themeColorCircle(\\d+)$"_s);
    QList<int> marked;
    int circles = 0;
    for (const Node &node : tree.nodes) {
        const QRegularExpressionMatch m = node.item && isShown(node) ? circle.match(node.item->objectName())
                                                                     : QRegularExpressionMatch();
        if (!m.hasMatch())
            continue;
        ++circles;
        if (has(node, kStateChecked))
            marked << m.captured(1).toInt();
    }
    const int current = int(ThemeColorState::arrThemeColor().indexOf(Prefs::instance().themeColorName()));
    if (circles > 0 && marked != QList<int>{current}) {
        QStringList names;
        for (int i : std::as_const(marked))
            names << QString::number(i);
        report->faults << u"of %1 theme colours, %2 marked checked (circles: %3); the current one is circle %4"_s.arg(
            circles).arg(marked.size()).arg(names.join(u", "_s)).arg(current);
    }
}

// What the reader misses on the page shown below root.
Report check(const Tree &tree, QQuickItem *root, QSizeF window)
{
    Report report;
    QStringList heard;
    for (const Node &node : tree.nodes) {
        heard << plain(node.name) << plain(node.description) << plain(node.text);
        if (!isShown(node))
            continue;
        const QString name = plain(node.name);
        for (const QString &said : {name, plain(node.description)}) {
            if (!said.isEmpty() && node.role != u"application"_s && soundsLikeKey(said))
                report.faults << describe(node) + u" is read as the key \"%1\""_s.arg(said);
        }
        if (QRegularExpression(u"<\\s*/?\\s*[a-zA-Z][^<>]*>"_s).match(node.name).hasMatch()) {
            report.faults << describe(node) + u" is read with its markup"_s;
            heard << plain(QTextDocumentFragment::fromHtml(node.name).toPlainText());
        }
        if (!isControl(node))
            continue;
        report.controls << (name.isEmpty() ? u'(' + node.role + u')' : name);
        if (name.isEmpty())
            report.faults << describe(node) + u" has no name"_s;
        if (!isField(node) && !acts(node))
            report.faults << describe(node) + u" has no action"_s;
    }
    // A page's edge gesture is its back button to the listener: read only
    // where the bar shows no back button.
    const bool edgeRead = std::any_of(tree.nodes.begin(), tree.nodes.end(), [](const Node &node) {
        return node.item && node.item->objectName() == u"edgeSwipe"_s && isShown(node) && isControl(node);
    });
    if (const qsizetype backs = report.controls.count(L10n::instance().tr(u"Back"_s)); edgeRead && backs > 1)
        report.faults << u"the edge gesture is read as a second \"Back\""_s;
    const QString all = heard.join(u'\n');
    // Under a sheet only the sheet's texts are read: what it covers is out of reach.
    QQuickItem *sheet = topSheet(root);
    for (const layout::Drawn &d : layout::gatherDrawn(root, window)) {
        if (!d.text || (sheet && !sheet->isAncestorOf(d.item)))
            continue;
        const QString text = drawnText(d.item);
        ++report.texts;
        if (!text.isEmpty() && !all.contains(text))
            report.faults << u"the text \"%1\" (%2) is not in the tree"_s.arg(text.left(60), layout::namePath(d.item));
    }
    checkThemeColors(tree, &report);
    if (sheet) {
        for (const Node &node : tree.nodes) {
            if (node.item && isShown(node) && has(node, kStateShowing) && !layout::related(node.item, sheet))
                report.underSheet << describe(node) + u" can be reached under the sheet "_s + layout::namePath(sheet);
        }
    }
    return report;
}

// The rows' pages: the onboarding, the dashboard with the first-launch
// theme sheet over it, the settings with the theme sheet its row opens, the
// dashboard, then every route.
struct Page
{
    QString name;
    int route = -1; // into exploreRoutes()
    bool intro = false;
    bool themeSheet = false;
    QString tap;   // the item tapped once the route is open
    QString theme; // the stored theme colour, when not the default
};

int routeIndex(AppRoute route)
{
    const QList<ExploreRoute> &routes = exploreRoutes();
    for (int i = 0; i < routes.size(); ++i) {
        if (routes[i].route == route)
            return i;
    }
    return -1;
}

const QList<Page> &pagesToRead()
{
    static const QList<Page> pages = [] {
        QList<Page> out{{u"onboarding"_s, -1, true, false},
                        {u"themeSheet"_s, -1, false, true},
                        {u"settingsThemeSheet"_s, routeIndex(AppRoute::settings), false, false,
                         u"settingsRow_0_0_card"_s, u"ThemeColor5"_s},
                        {u"home"_s, -1}};
        const QList<ExploreRoute> &routes = exploreRoutes();
        for (int i = 0; i < routes.size(); ++i)
            out.append({appRouteName(routes[i].route), i});
        return out;
    }();
    return pages;
}

} // namespace

class TestScreenReader : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void read_data();
    void read();
    void theCoveredPageComesBack();
    void theReaderFindsFaults_data();
    void theReaderFindsFaults();
    void cleanup();
    void cleanupTestCase();

private:
    bool open(const Page &page);
    void settle();

    std::unique_ptr<ExploreWorld> m_world;
    std::unique_ptr<QQuickView> m_view;
    int m_rows = 0;
    int m_objects = 0;
};

void TestScreenReader::initTestCase()
{
    QCOMPARE(QGuiApplication::platformName(), u"xcb"_s);
    // The platform switches accessibility on once the accessibility bus answers.
    QTRY_VERIFY2_WITH_TIMEOUT(QAccessible::isActive(), "the platform did not switch accessibility on", 60000);
}

// This entry's share of the rows: SUMAVEL_READER_SHARD "index/count".
static QPair<int, int> share()
{
    const QStringList parts = qEnvironmentVariable("SUMAVEL_READER_SHARD").split(u'/');
    if (parts.size() != 2)
        return {0, 1};
    return {parts[0].toInt(), std::max(1, parts[1].toInt())};
}

void TestScreenReader::read_data()
{
    QTest::addColumn<int>("page");
    const auto [shard, shards] = share();
    const QList<Page> &pages = pagesToRead();
    const int total = int(pages.size());
    for (int i = total * shard / shards; i < total * (shard + 1) / shards; ++i)
        QTest::newRow(qPrintable(pages[i].name)) << i;
}

bool TestScreenReader::open(const Page &page)
{
    m_world = std::make_unique<ExploreWorld>();
    if (!m_world->ready())
        return false;
    L10n::instance().init();
    L10n::instance().setLanguage(u"en"_s);
    if (!page.theme.isEmpty())
        Prefs::instance().setString(u"Primary_Theme_Color"_s, page.theme);
    DesktopAudioPlayer::setOutputsForTesting(QList<QByteArray>{{"speaker"}});
    m_view = std::make_unique<QQuickView>();
    if (page.intro) {
        Prefs::instance().setBool(u"IntroScreenShow"_s, false);
        AppRoot::instance().setHomeShown(false);
        const QString error = showRootApp(*m_view);
        return error.isEmpty() && waitForShown(m_view->rootObject(), u"introScreen"_s);
    }
    const ExploreRoute *route = page.route >= 0 ? &exploreRoutes().at(page.route) : nullptr;
    const QString error = openRoute(*m_view, route, QSize(390, 844));
    if (!error.isEmpty()) {
        qWarning("screen reader: %s", qPrintable(error));
        return false;
    }
    if (page.themeSheet) {
        // As the dashboard asks for it on a first launch.
        Prefs::instance().setBool(u"showThemePopup"_s, false);
        ThemeColorSheet::instance().showThemePopupIfNeeded(currentPageOf(m_view->rootObject(), u"tabNavigator0"_s));
        return waitUntil([&] { return topSheet(m_view->rootObject()) != nullptr; }, 60000);
    }
    if (!page.tap.isEmpty()) {
        QQuickItem *item = waitForShown(m_view->rootObject(), page.tap);
        if (!item || !waitForTappable(item))
            return false;
        harness::tap(item);
        return waitUntil([&] { return topSheet(m_view->rootObject()) != nullptr; }, 60000);
    }
    return route || waitForShown(m_view->rootObject(), u"prayerRow4"_s);
}

void TestScreenReader::settle()
{
    settleDrawn(m_view.get());
}

void TestScreenReader::read()
{
    QFETCH(int, page);
    const Page &p = pagesToRead().at(page);
    QVERIFY2(open(p), qPrintable(p.name + u" did not open"_s));
    settle();
    const Tree tree = readTree();
    QVERIFY2(tree.error.isEmpty(), qPrintable(tree.error));
    const Report report = check(tree, m_view->contentItem(), m_view->size());
    // SUMAVEL_READER_DUMP=1: the whole tree as read, one object a line.
    if (qEnvironmentVariableIntValue("SUMAVEL_READER_DUMP")) {
        for (const Node &node : tree.nodes) {
            int depth = 0;
            for (int up = node.parent; up >= 0; up = tree.nodes[up].parent)
                ++depth;
            qInfo("%s%s [%s]%s", qPrintable(QString(2 * depth, u' ')), qPrintable(describe(node)),
                  qPrintable(node.actions.join(u',')), has(node, kStateShowing) ? "" : " (not showing)");
        }
    }
    // The map shows tiles and pins only.
    QVERIFY2(report.texts > 0 || p.name == u"map"_s, "the page shows texts to compare");
    ++m_rows;
    m_objects += int(tree.nodes.size());
    qInfo("screen reader %s: %d objects read; controls: %s", qPrintable(p.name), int(tree.nodes.size()),
          qPrintable(report.controls.join(u", "_s)));
    QVERIFY2(report.faults.isEmpty(), qPrintable(u"\n  "_s + report.faults.join(u"\n  "_s)));
    QVERIFY2(report.underSheet.isEmpty(), qPrintable(u"\n  "_s + report.underSheet.join(u"\n  "_s)));
}

// The page a sheet covered is read again once the sheet has closed.
void TestScreenReader::theCoveredPageComesBack()
{
    if (share().first != 0)
        QSKIP("the first entry checks this");
    const Page &page = pagesToRead().at(1);
    QCOMPARE(page.name, u"themeSheet"_s);
    QVERIFY2(open(page), "the theme sheet did not open");
    settle();
    const auto names = [](const Tree &tree) {
        QStringList out;
        for (const Node &node : tree.nodes)
            out << node.name;
        return out;
    };
    const Tree covered = readTree();
    QVERIFY2(covered.error.isEmpty(), qPrintable(covered.error));
    QVERIFY(names(covered).contains(u"Apply Theme"_s));
    QVERIFY(!names(covered).contains(u"Quran AI"_s));
    m_view->requestActivate();
    QVERIFY(QTest::qWaitForWindowActive(m_view.get()));
    QTest::keyClick(m_view.get(), Qt::Key_Escape); // as the keyboard closes a sheet
    QVERIFY(waitUntil([&] { return topSheet(m_view->rootObject()) == nullptr; }, 30000));
    settle();
    const Tree tree = readTree();
    QVERIFY2(tree.error.isEmpty(), qPrintable(tree.error));
    QVERIFY(!names(tree).contains(u"Apply Theme"_s));
    QVERIFY(names(tree).contains(u"Quran AI"_s));
    const Report report = check(tree, m_view->contentItem(), m_view->size());
    QVERIFY2(report.faults.isEmpty(), qPrintable(report.faults.join(u'\n')));
}

void TestScreenReader::theReaderFindsFaults_data()
{
    if (share().first != 0)
        QSKIP("the first entry checks this");
    QTest::addColumn<QByteArray>("qml");
    QTest::addColumn<QString>("fault");
    QTest::newRow("a text left out") << QByteArray("Text { text: \"Fajr 05:12\"; Accessible.ignored: true }")
                                     << u"the text \"Fajr 05:12\" () is not in the tree"_s;
    QTest::newRow("a button without a name")
        << QByteArray("Rectangle { width: 40; height: 40; Accessible.role: Accessible.Button\n"
                      "  Accessible.onPressAction: color = \"red\" }")
        << u"push button \"\" () has no name"_s;
    QTest::newRow("a button without an action")
        << QByteArray("Rectangle { width: 40; height: 40; Accessible.role: Accessible.Button; Accessible.name: \"Play\" }")
        << u"push button \"Play\" () has no action"_s;
    QTest::newRow("a name with markup")
        << QByteArray("Rectangle { width: 40; height: 40; Accessible.role: Accessible.Button\n"
                      "  Accessible.name: \"<b>Log in</b> to save\"; Accessible.onPressAction: color = \"red\" }")
        << u"is read with its markup"_s;
    QTest::newRow("a page under a sheet")
        << QByteArray("Text { text: \"under\" }\n"
                      "Item { objectName: \"overlay\"; anchors.fill: parent\n"
                      "  Rectangle { objectName: \"sheet\"; anchors.fill: parent; Text { text: \"over\" }\n"
                      "    function keyBack() {} } }")
        << u"label \"under\" () can be reached under the sheet overlay/sheet"_s;
    QTest::newRow("a name that is a translation key")
        << QByteArray("Rectangle { width: 40; height: 40; Accessible.role: Accessible.Button\n"
                      "  Accessible.name: \"rate_this_app\"; Accessible.onPressAction: color = \"red\" }")
        << u"is read as the key \"rate_this_app\""_s;
    QTest::newRow("a text that is a picture's name")
        << QByteArray("Text { text: \"exchangeView_icon\" }") << u"is read as the key \"exchangeView_icon\""_s;
    QTest::newRow("the current theme colour not marked")
        << QByteArray("Rectangle { objectName: \"themeColorCircle0\"; width: 40; height: 40\n"
                      "  Accessible.role: Accessible.RadioButton; Accessible.name: \"Theme color 1\"\n"
                      "  Accessible.checkable: true; Accessible.checked: true; Accessible.onPressAction: color = \"red\" }\n"
                      "Rectangle { objectName: \"themeColorCircle13\"; x: 50; width: 40; height: 40\n"
                      "  Accessible.role: Accessible.RadioButton; Accessible.name: \"Theme color 14\"\n"
                      "  Accessible.checkable: true; Accessible.onPressAction: color = \"red\" }")
        << u"of 2 theme colours, 1 marked checked (circles: 0); the current one is circle 13"_s;
    QTest::newRow("all read") << QByteArray("Text { text: \"Fajr 05:12\" }\n"
                                            "Text { y: 20; text: \"<b>Log in</b> to save\"; textFormat: Text.StyledText }\n"
                                            "Rectangle { y: 40; width: 40; height: 40; Accessible.role: Accessible.Button\n"
                                            "  Accessible.name: \"Play\"; Accessible.onPressAction: color = \"red\" }\n"
                                            "Rectangle { objectName: \"themeColorCircle13\"; x: 50; y: 40; width: 40; height: 40\n"
                                            "  Accessible.role: Accessible.RadioButton; Accessible.name: \"Theme color 14\"\n"
                                            "  Accessible.checkable: true; Accessible.checked: true\n"
                                            "  Accessible.onPressAction: color = \"red\" }")
                              << QString();
}

void TestScreenReader::theReaderFindsFaults()
{
    QFETCH(QByteArray, qml);
    QFETCH(QString, fault);
    const LondonDevice device; // a fresh data folder: the default theme colour
    m_view = std::make_unique<QQuickView>();
    m_view->setResizeMode(QQuickView::SizeRootObjectToView);
    m_view->resize(390, 200);
    QQmlComponent component(m_view->engine());
    m_view->engine()->addImportPath(u"qrc:/qt/qml"_s);
    component.setData("import QtQuick\nimport Sumavel\nItem { id: fixture; width: 390; height: 200\n"
                      "ReadableTexts { target: fixture }\n" + qml + "\n}",
                      QUrl(u"qrc:/qt/qml/Sumavel/probe.qml"_s));
    auto *item = qobject_cast<QQuickItem *>(component.create());
    QVERIFY2(item, qPrintable(component.errorString()));
    item->setParentItem(m_view->contentItem());
    item->setParent(m_view.get());
    m_view->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
    QCoreApplication::processEvents(); // the texts are published after their creation
    const Tree tree = readTree();
    QVERIFY2(tree.error.isEmpty(), qPrintable(tree.error));
    const Report report = check(tree, m_view->contentItem(), m_view->size());
    const QStringList found = report.faults + report.underSheet;
    if (fault.isEmpty()) {
        QVERIFY2(found.isEmpty(), qPrintable(found.join(u'\n')));
    } else {
        QVERIFY2(found.size() == 1, qPrintable(found.join(u'\n')));
        QVERIFY2(found.first().contains(fault), qPrintable(found.first()));
    }
}

void TestScreenReader::cleanup()
{
    releaseView(m_view);
    DesktopAudioPlayer::setOutputsForTesting(std::nullopt);
    m_world.reset();
}

void TestScreenReader::cleanupTestCase()
{
    qInfo("screen reader: %d pages read, %d objects", m_rows, m_objects);
}

int main(int argc, char *argv[])
{
    const PrivateDesktop desktop;
    if (desktop.error) {
        std::fprintf(stderr, "screen reader: %s\n", desktop.error);
        return 1;
    }
    QTest::Internal::callInitMain<TestScreenReader>();
    QGuiApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    TestScreenReader tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QmlWarnings::exec(&tc, argc, argv);
}

#include "tst_screen_reader.moc"
