/*
 * Gets a single position through Qt's GeoClue source, once the bus has said that the service runs
 * or can be started. locate() keeps the callback and asks the bus up to two questions in turn; a
 * yes leads to startFix(), a no to a NoService answer. Each outcome ends in finish(), which hands
 * the callback out once. A request counter lets bus replies that belong to a superseded request be
 * ignored.
 */
#include "Platform/Linux/GeoClueLocator.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QGeoPositionInfoSource>

static const QString s_service = u"org.freedesktop.GeoClue2"_qs;

GeoClueLocator::GeoClueLocator(QObject *parent)
    : QObject(parent)
{}

GeoClueLocator::~GeoClueLocator()
{
    // A pending caller hears nothing once the locator is gone.
    m_pending = nullptr;
}

void GeoClueLocator::finish(Answer answer)
{
    // The member is emptied before the callback runs, so a callback is called at most once and a
    // late update or error finds nothing to answer. It also leaves the callback free to store a
    // new request through locate().
    if (Done done = std::exchange(m_pending, nullptr))
        done(answer);
}

void GeoClueLocator::locate(Done done)
{
    finish({}); // a newer request supersedes the pending one
    m_pending = std::move(done);
    // The steps below finish later, each holding its own copy of this number. If a second locate()
    // raises the counter from 1 to 2, replies for request 1 see the mismatch and stop, leaving the
    // new callback alone.
    const quint64 request = ++m_request;
    if (!QDBusConnection::systemBus().isConnected()) {
        // Answered from the event loop, as every other answer is.
        QMetaObject::invokeMethod(
            this,
            [this, request] {
                if (request == m_request)
                    finish({std::nullopt, Failure::NoService});
            },
            Qt::QueuedConnection);
        return;
    }
    // Running, or started by the bus on the first call: either answers.
    const auto ask = [this](const QString &method, const QVariantList &arguments) {
        // Addressed to the bus daemon itself, not to GeoClue, so asking does not start the
        // service. Each question has 5 seconds to be answered.
        QDBusMessage call = QDBusMessage::createMethodCall(u"org.freedesktop.DBus"_qs,
                                                           u"/org/freedesktop/DBus"_qs,
                                                           u"org.freedesktop.DBus"_qs,
                                                           method);
        call.setArguments(arguments);
        return new QDBusPendingCallWatcher(QDBusConnection::systemBus().asyncCall(call, 5000), this);
    };
    QDBusPendingCallWatcher *running = ask(u"NameHasOwner"_qs, {s_service});
    connect(running, &QDBusPendingCallWatcher::finished, this, [this, running, request, ask] {
        running->deleteLater();
        if (request != m_request)
            return;
        // An error or a timeout counts as "not running" and moves on to the second question rather
        // than ending the request.
        const QDBusPendingReply<bool> owned = *running;
        if (owned.isValid() && owned.value()) {
            startFix();
            return;
        }
        QDBusPendingCallWatcher *startable = ask(u"ListActivatableNames"_qs, {});
        connect(startable, &QDBusPendingCallWatcher::finished, this, [this, startable, request] {
            startable->deleteLater();
            if (request != m_request)
                return;
            const QDBusPendingReply<QStringList> names = *startable;
            if (names.isValid() && names.value().contains(s_service))
                startFix();
            else
                finish({std::nullopt, Failure::NoService});
        });
    });
}

void GeoClueLocator::startFix()
{
    // The source is made on first use and kept, so its two handlers are connected once and later
    // requests reuse them.
    if (!m_source) {
        m_source = QGeoPositionInfoSource::createSource(u"geoclue2"_qs,
                                                        {{u"desktopId"_qs,
                                                          u"com.velmarch.Velmarch"_qs}},
                                                        this);
        if (!m_source) {
            finish({std::nullopt, Failure::NoService});
            return;
        }
        connect(m_source,
                &QGeoPositionInfoSource::positionUpdated,
                this,
                [this](const QGeoPositionInfo &info) {
                    if (!info.isValid()) {
                        finish({});
                        return;
                    }
                    finish({Fix{info.coordinate().latitude(), info.coordinate().longitude()}});
                });
        connect(m_source,
                &QGeoPositionInfoSource::errorOccurred,
                this,
                [this](QGeoPositionInfoSource::Error error) {
                    switch (error) {
                    case QGeoPositionInfoSource::AccessError:
                        finish({std::nullopt, Failure::Denied});
                        return;
                    case QGeoPositionInfoSource::ClosedError:
                    case QGeoPositionInfoSource::UnknownSourceError:
                        finish({std::nullopt, Failure::NoService});
                        return;
                    // Running out of time is not reported as a named failure; it leaves the switch
                    // for the plain empty answer below.
                    case QGeoPositionInfoSource::UpdateTimeoutError:
                    case QGeoPositionInfoSource::NoError:
                        break;
                    }
                    finish({});
                });
    }
    // Asks for one update, not a running series. When 30 seconds pass without a position, the
    // source reports it through errorOccurred.
    m_source->requestUpdate(TimeoutMs);
}
