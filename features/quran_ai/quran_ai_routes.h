#pragma once

#include "core/navigation/route_map.h"

#include <QMetaType>
#include <QString>

// The argument of the assistant's chat room. Texts are null when not given.
struct ChatRoomArgs
{
    Q_GADGET
    Q_PROPERTY(QString lastAskedQuestion MEMBER lastAskedQuestion)
    Q_PROPERTY(QString lastAskedQuestionNOInsruction MEMBER lastAskedQuestionNOInsruction)
    Q_PROPERTY(bool isfromHistroy MEMBER isfromHistroy)
    Q_PROPERTY(QString chatRoomID MEMBER chatRoomID)
    Q_PROPERTY(bool isAssistance MEMBER isAssistance)
    Q_PROPERTY(QString isAssitacneHistory MEMBER isAssitacneHistory)
    Q_PROPERTY(QString assistaceType MEMBER assistaceType)
public:
    QString lastAskedQuestion;
    QString lastAskedQuestionNOInsruction;
    bool isfromHistroy = false;
    QString chatRoomID;
    bool isAssistance = false;
    QString isAssitacneHistory = QStringLiteral("");
    QString assistaceType;

    // A ChatRoomArgs as it is; a map read key by key (the booleans true
    // only for true); anything else the empty record.
    static ChatRoomArgs from(const QVariant &argument);

    bool operator==(const ChatRoomArgs &other) const = default;
};
Q_DECLARE_METATYPE(ChatRoomArgs)

// The history was opened from the assistant: true, or a map whose
// "isFromQuranAi" is true.
bool historyIsFromQuranAi(const QVariant &argument);

// quranAI, quranAIChat and quranAIHistory.
RouteMap quranAiRoutes();
