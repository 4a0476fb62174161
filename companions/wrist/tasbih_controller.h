#pragma once

#include <QObject>

class WristStore;

// The watch's own bead counter: every tap counts one, passing the target
// starts again at 1, reset sets 0. The count is kept in the watch's store as
// decimal text ("TasbihCount", "TasbihTarget").
class TasbihController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString lblCount READ lblCount NOTIFY countChanged)
    Q_PROPERTY(QString lblTarget READ lblTarget NOTIFY countChanged)
public:
    explicit TasbihController(WristStore *store, QObject *parent = nullptr);

    void didBecomeActive();
    void didDeactivate() {}
    Q_INVOKABLE void handleTapGesture();
    Q_INVOKABLE void btnResetClicked();
    void setCountLales();

    int countTasbih() const { return m_countTasbih; }
    int targetTashbih() const { return m_targetTashbih; }
    QString lblCount() const { return m_lblCount; }
    QString lblTarget() const { return m_lblTarget; }

signals:
    void countChanged();

private:
    WristStore *m_store;
    int m_countTasbih = 0;
    int m_targetTashbih = 33;
    QString m_lblCount;
    QString m_lblTarget;
};
