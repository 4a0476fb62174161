#pragma once

#include <QJSValue>
#include <QObject>
#include <QtQml/qqmlregistration.h>

// The closing of a sheet, an alert or a presented page: closes once, and a
// chosen action runs after the close has been asked for, so that an action
// which presents something else presents it over the page below, not over
// the closing sheet. The view plays its closing transition on
// closeRequested() and removes itself when it ends.
class SheetState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool closing READ closing NOTIFY closeRequested)

public:
    explicit SheetState(QObject *parent = nullptr) : QObject(parent) {}

    bool closing() const { return m_closing; }

    // Closes without running anything. Later calls change nothing.
    Q_INVOKABLE void close();
    // Closes, then runs the action (when callable). Ignored once closing.
    Q_INVOKABLE void choose(const QJSValue &action);

signals:
    void closeRequested();

private:
    bool m_closing = false;
};
