#pragma once

#include "Platform/PlaceLocator.h"

#include <QObject>

class QGeoPositionInfoSource;

// One fix through GeoClue, which asks the user on the desktop's behalf. The
// system bus is asked first whether GeoClue runs or can start: without it the
// positioning source would wait out its whole timeout.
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
    void finish(Answer answer);
    void startFix();

    QGeoPositionInfoSource *m_source = nullptr;
    Done m_pending;
    quint64 m_request = 0;
};
