#include "Platform/Linux/GeoClueLocator.h"

#include <QGeoPositionInfoSource>

GeoClueLocator::GeoClueLocator(QObject *parent)
    : QObject(parent)
{}

GeoClueLocator::~GeoClueLocator()
{
    // A pending caller hears nothing once the locator is gone.
    m_pending = nullptr;
}

void GeoClueLocator::finish(std::optional<Fix> fix)
{
    if (Done done = std::exchange(m_pending, nullptr))
        done(fix);
}

void GeoClueLocator::locate(Done done)
{
    finish(std::nullopt); // a newer request supersedes the pending one
    m_pending = std::move(done);
    if (!m_source) {
        m_source = QGeoPositionInfoSource::createSource(u"geoclue2"_qs,
                                                        {{u"desktopId"_qs,
                                                          u"com.velmarch.Velmarch"_qs}},
                                                        this);
        if (!m_source) {
            finish(std::nullopt);
            return;
        }
        connect(m_source,
                &QGeoPositionInfoSource::positionUpdated,
                this,
                [this](const QGeoPositionInfo &info) {
                    if (!info.isValid()) {
                        finish(std::nullopt);
                        return;
                    }
                    finish(Fix{info.coordinate().latitude(), info.coordinate().longitude()});
                });
        connect(m_source, &QGeoPositionInfoSource::errorOccurred, this, [this] {
            finish(std::nullopt);
        });
    }
    m_source->requestUpdate(TimeoutMs);
}
