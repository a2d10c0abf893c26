#pragma once

#include "Platform/PlaceLocator.h"

#include <QObject>

class QGeoPositionInfoSource;

// One fix through GeoClue, which asks the user on the desktop's behalf.
class GeoClueLocator final
    : public QObject
    , public PlaceLocator
{
    Q_OBJECT

public:
    static constexpr int TimeoutMs = 30000;

    explicit GeoClueLocator(QObject *parent = nullptr);
    ~GeoClueLocator() override;

    void locate(Done done) override;

private:
    void finish(std::optional<Fix> fix);

    QGeoPositionInfoSource *m_source = nullptr;
    Done m_pending;
};
