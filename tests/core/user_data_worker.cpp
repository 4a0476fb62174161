// A separate process that opens the user database in a data folder:
//   user_data_worker ROOT
// prints "ready", opens it (moving the records out of an earlier content
// copy when there is no user database yet), prints the number of zakat
// rows and exits. The migration test kills it at random moments.
#include "core/app_database.h"
#include "core/prefs.h"
#include "platform/app_directories.h"

#include <QCoreApplication>
#include <cstdio>
#include <qcoro/qcorotask.h>

namespace {
class FolderDirectories : public AppDirectories
{
public:
    explicit FolderDirectories(const QString &root) : m_root(root) {}
    QString root() const override { return m_root; }

private:
    QString m_root;
};
} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc < 2)
        return 2;
    FolderDirectories folder(QString::fromLocal8Bit(argv[1]));
    AppDirectories::setInstance(&folder);
    Prefs::instance().init();
    std::printf("ready\n");
    std::fflush(stdout);
    try {
        AppDatabase *db = QCoro::waitFor(AppDatabase::userData());
        const auto rows = db->query(QStringLiteral("SELECT COUNT(*) AS n FROM zakat"));
        std::printf("%lld\n", rows.value(0).value(QStringLiteral("n")).toLongLong());
    } catch (const DatabaseError &error) {
        std::printf("%s\n", error.what());
        return 1;
    }
    AppDatabase::closeInstance();
    AppDirectories::setInstance(nullptr);
    return 0;
}
