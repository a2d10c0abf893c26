#pragma once

#include "Core/Look/Theme.h"
#include "Faces/Backdrops/Backdrop.h"
#include "Faces/Kit/PainterItem.h"

#include <QObject>
#include <QSizeF>

#include <chrono>
#include <memory>
#include <optional>

class AmbientBackdrop;
class BackdropMotion;
class BackdropPower;
class BackdropReselection;
class Defaults;
class FileBackdrop;

// The whole backdrop behind a face host: nothing, an ambient backdrop (not at
// night), or the chosen file. It follows the four backdrop settings live.
class BackdropView final
    : public QObject
    , public PainterItem
{
    Q_OBJECT

public:
    // None of these is owned; all outlive the view.
    BackdropView(Defaults &defaults,
                 BackdropPower &power,
                 BackdropReselection &reselection,
                 QObject *parent = nullptr);
    ~BackdropView() override;

    // isCurrentFace of the host, off while the face in front covers us.
    void setVisible(bool visible);
    void setReduceMotion(bool reduceMotion);
    // At night ambient backdrops go away, their clock with them.
    void setNight(bool night);
    // The view's size in points and its pixels per point; pictures are
    // decoded for this size.
    void setGeometry(const QSizeF &size, qreal pixelsPerPoint);

    Backdrop kind() const { return m_kind; }
    int mediaRevision() const { return m_mediaRevision; }
    AmbientBackdrop *ambient() const { return m_ambient.get(); }
    BackdropMotion *ambientMotion() const { return m_motion; }
    FileBackdrop *file() const { return m_file; }

    void paint(QPainter &painter, const QRectF &bounds, const Environment &env) const override;
    Redraw nextRedraw(const Environment &env) const override;
    // Whether painting fills every pixel of its bounds, so nothing behind
    // it needs painting.
    bool isOpaque(const Environment &env) const;
    // While the backdrop moves by the frame: the part of the bounds that
    // its next frame changes, or std::nullopt when it cannot tell (paint
    // the whole). A host that asks paints at least that part.
    std::optional<QRegion> frameRegion(const QRectF &bounds,
                                       qreal pixelsPerPoint,
                                       const Environment &env) const;
    // How often a moving backdrop wants a frame; zero while nothing moves.
    std::chrono::milliseconds frameInterval() const;
    std::chrono::milliseconds frameHold(const QRectF &bounds,
                                        qreal pixelRatio,
                                        const Environment &env) const override;

signals:
    void changed();

private:
    void readSettings();
    void rebuild();
    void reselected(const QVariant &object);

    Defaults &m_defaults;
    BackdropPower &m_power;
    Backdrop m_kind = Backdrop::None;
    QString m_path;
    double m_blur = 12;
    double m_dim = 0.55;
    int m_mediaRevision = 0;
    bool m_visible = true;
    bool m_reduceMotion = false;
    bool m_night = false;
    QSizeF m_size;
    qreal m_pixelsPerPoint = 1;

    std::unique_ptr<AmbientBackdrop> m_ambient;
    BackdropMotion *m_motion = nullptr;
    FileBackdrop *m_file = nullptr;
};
