// The assistant's hot paths: splitting a long answer into the graphemes the
// typewriter shows, and applying the history's snapshot of many rooms.
#include "features/quran_ai/history_state.h"
#include "features/quran_ai/quran_ai_kit.h"
#include "platform/cloud/cloud_documents.h"
#include "platform/cloud/cloud_value.h"

#include "bench_main.h"

namespace {

void BM_Graphemes5000(benchmark::State &state)
{
    // Latin, Arabic with marks and emoji, as answers mix them.
    const QString piece = QStringLiteral("Patience, بِسْمِ اللَّهِ 🤲🏽 and mercy. ");
    QString text;
    // Whole pieces are added until the text reaches 5000 UTF-16 units or more, and the truncation
    // then cuts it to exactly 5000, so the length stays fixed if the piece changes.
    while (text.size() < 5000)
        text += piece;
    text.truncate(5000);
    for (auto _ : state) {
        const QList<qsizetype> ends = graphemeEnds(text);
        benchmark::DoNotOptimize(ends.data());
    }
}
BENCHMARK(BM_Graphemes5000)->Unit(benchmark::kMicrosecond);

void BM_HistorySnapshot300(benchmark::State &state)
{
    CloudQuerySnapshot snapshot;
    const qint64 base = 1709647620000000LL;
    // The sync dates are all different but out of order, because 7919 and 300 share no factor:
    // rooms 0, 1, 2 and 3 get the steps 0, 119, 238 and 57. The rows therefore don't arrive
    // already sorted by that date.
    for (int i = 0; i < 300; ++i) {
        CloudDocumentSnapshot doc;
        doc.id = QStringLiteral("room%1").arg(i, 4, 10, QLatin1Char('0'));
        doc.path = QStringLiteral("chatroomTest/") + doc.id;
        doc.exists = true;
        doc.data = {
            {QStringLiteral("sender_type"), QStringLiteral("user")},
            {QStringLiteral("sender_uuid"), QStringLiteral("uid")},
            {QStringLiteral("chat_room_id"), doc.id},
            {QStringLiteral("message"), QStringLiteral("What does the Quran say about patience?")},
            {QStringLiteral("date"), QVariant::fromValue(CloudTimestamp{base + i})},
            // Every tenth room was never asked.
            {QStringLiteral("lasAssistantQuery"), i % 10 ? QStringLiteral("Question %1").arg(i) : QString()},
            {QStringLiteral("lastSyncDate"), QVariant::fromValue(CloudTimestamp{base + (i * 7919 % 300) * 1000000LL})},
        };
        snapshot.documents.append(doc);
        // Each room is listed both as a document and as an added change, as in the first snapshot
        // of a listener.
        snapshot.changes.append(CloudDocumentChange{CloudDocumentChange::Added, doc});
    }
    for (auto _ : state) {
        // A new empty list for each pass, so that every pass builds all rows instead of updating
        // those of the last.
        QList<MessageHistory> rows;
        applyHistorySnapshot(rows, snapshot);
        // 300 rooms less the 30 with an empty question (0, 10, up to 290).
        if (rows.size() != 270)
            state.SkipWithError("wrong row count");
        benchmark::DoNotOptimize(rows.data());
    }
}
BENCHMARK(BM_HistorySnapshot300)->Unit(benchmark::kMicrosecond);

} // namespace

SUMAVEL_BENCHMARK_MAIN()
