#pragma once

#include <QStringList>

class QQuickItem;

// Every visible text of an item tree, in drawing order, one entry per item
// that shows a non-empty text (Text, Label, buttons, fields).
QStringList visibleTexts(QQuickItem *root);
