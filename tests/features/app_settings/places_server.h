#pragma once

#include "features/app_settings/place_search_client.h"

#include <QFile>
#include <QHash>
#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponse>
#include <QList>
#include <QPair>

// A local stand-in of the places web service on 127.0.0.1: both interfaces,
// answering each kind of request with a recorded answer chosen by the test
// (a status and a fixture file), and keeping every request it received.
// While it lives the place search talks to it.
class PlacesServer
{
public:
    enum Kind { AutocompleteNew, AutocompleteClassic, DetailsNew, DetailsClassic };

    struct Hit
    {
        Kind kind;
        QByteArray url; // path and query as sent
        QByteArray method;
        QHash<QByteArray, QByteArray> headers;
        QByteArray body;
    };

    PlacesServer()
    {
        // A place id may hold an encoded "/": the whole rest of the path.
        m_server.router()->addConverter(QMetaType::fromType<QString>(), QLatin1String(".+"));
        m_server.route(QStringLiteral("/v1/places:autocomplete"), [this](const QHttpServerRequest &r) {
            return answer(AutocompleteNew, r);
        });
        m_server.route(QStringLiteral("/maps/api/place/autocomplete/json"), [this](const QHttpServerRequest &r) {
            return answer(AutocompleteClassic, r);
        });
        m_server.route(QStringLiteral("/v1/places/<arg>"), [this](const QString &, const QHttpServerRequest &r) {
            return answer(DetailsNew, r);
        });
        m_server.route(QStringLiteral("/maps/api/place/details/json"), [this](const QHttpServerRequest &r) {
            return answer(DetailsClassic, r);
        });
        m_port = m_server.listen(QHostAddress::LocalHost);
        PlaceSearchClient::setBaseUrls(base(), base());
    }
    ~PlacesServer() { PlaceSearchClient::setBaseUrls({}, {}); }

    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_port); }
    quint16 port() const { return m_port; }

    // The answer to every request of a kind: a status and a fixture file
    // of fixtures/places ("" for an empty body).
    void set(Kind kind, int status, const QString &fixture) { m_answers[kind] = {status, fixture}; }

    int count(Kind kind) const
    {
        return int(std::count_if(hits.cbegin(), hits.cend(), [kind](const Hit &h) { return h.kind == kind; }));
    }
    const Hit *last(Kind kind) const
    {
        for (auto it = hits.crbegin(); it != hits.crend(); ++it)
            if (it->kind == kind)
                return &*it;
        return nullptr;
    }

    QList<Hit> hits;

private:
    QHttpServerResponse answer(Kind kind, const QHttpServerRequest &request)
    {
        Hit hit{kind, request.url().toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority), {}, {}, request.body()};
        hit.method = request.method() == QHttpServerRequest::Method::Post ? "POST" : "GET";
        for (const auto &[name, value] : request.headers())
            hit.headers.insert(name.toLower(), value);
        hits.append(hit);
        const auto [status, fixture] = m_answers.value(kind, {404, QString()});
        QByteArray body;
        if (!fixture.isEmpty()) {
            QFile file(QStringLiteral(PLACES_FIXTURES "/") + fixture);
            if (file.open(QIODevice::ReadOnly))
                body = file.readAll();
        }
        return QHttpServerResponse("application/json", body, QHttpServerResponse::StatusCode(status));
    }

    QHttpServer m_server;
    quint16 m_port = 0;
    QHash<Kind, QPair<int, QString>> m_answers;
};
