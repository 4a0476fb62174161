/*
 * Makes a sheet's closing happen once, with one flag guarding both close() and choose().
 */
#include "sheet_state.h"
#include "base/log_categories.h"

#include <QDebug>

void SheetState::close()
{
    if (m_closing)
        return;
    // Set before the signal, so a handler calling back in changes nothing.
    m_closing = true;
    emit closeRequested();
}

void SheetState::choose(const QJSValue &action)
{
    if (m_closing)
        return;
    close();
    if (!action.isCallable())
        return;
    QJSValue fn = action;
    const QJSValue result = fn.call();
    if (result.isError())
        qCWarning(lcUi).noquote() << "SheetState: action failed:" << result.toString();
}
