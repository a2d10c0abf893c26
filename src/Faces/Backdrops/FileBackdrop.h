#pragma once

#include "Core/Look/Theme.h"
#include "Faces/Backdrops/Backdrop.h"
#include "Faces/Backdrops/BackdropMedia.h"
#include "Faces/Backdrops/VideoPorts.h"
#include "Faces/Kit/OpaqueBlur.h"
#include "Faces/Kit/PainterItem.h"
#include "Faces/Kit/Upscale.h"

#include <QImage>
#include <QObject>
#include <QUrl>

#include <memory>
#include <optional>

class BackdropMediaLoad;
class BackdropMotion;
class BackdropPower;

// The chosen picture or video behind the faces: filling the view, blurred,
// dimmed towards the palette's background. It opens its file when first
// shown, tries again on a later showing after a failure, and keeps what it
// opened while hidden.
class FileBackdrop final
    : public QObject
    , public PainterItem
{
    Q_OBJECT

public:
    struct Request
    {
        Backdrop kind = Backdrop::None;
        QUrl url;
        int maxPixels = 0;
        int revision = 0;

        friend bool operator==(const Request &, const Request &) = default;
    };

    static constexpr double NightDim = 0.8;
    // Below this blur the picture keeps its full size; above it, blurring a
    // quarter-size copy looks the same and costs a sixteenth.
    static constexpr double ReduceFromBlurPixels = 8;

    // The power watcher is not owned and outlives the backdrop.
    FileBackdrop(const Request &request,
                 BackdropPower &power,
                 QObject *parent = nullptr,
                 VideoSource video = installedVideo);
    ~FileBackdrop() override;

    const Request &request() const { return m_request; }
    void setVisible(bool visible);
    void setReduceMotion(bool reduceMotion);
    void setBlur(double points);
    void setDim(double opacity);

    const std::optional<BackdropMedia> &media() const { return m_media; }
    bool isLoading() const { return m_load != nullptr; }
    bool isVideoPlaying() const;

    // The dimming layer's opacity.
    static double dimOpacity(double dim, bool night);
    // The source filled into viewPixels times reduction (cropped to its
    // shape), blurred without transparent edges, dimmed at night and
    // overlaid with the dimming layer.
    static QImage prepared(const QImage &source,
                           QSize viewPixels,
                           double blurPixels,
                           double reduction,
                           double dim,
                           const Theme &theme);
    // Images and working memory kept from one frame to the next, so a video
    // frame of the same size allocates nothing.
    struct Preparation
    {
        QImage filled;
        OpaqueBlur::Buffers blur;
        QImage result;
    };
    // The same into kept memory; the result lives in it until the next call.
    static const QImage &prepared(const QImage &source,
                                  QSize viewPixels,
                                  double blurPixels,
                                  double reduction,
                                  double dim,
                                  const Theme &theme,
                                  Preparation &kept);

    void paint(QPainter &painter, const QRectF &bounds, const Environment &env) const override;
    Redraw nextRedraw(const Environment &) const override { return Redraw::Never; }

signals:
    // Something new to show: the file opened, or a video frame arrived.
    void changed();

private:
    void load();
    void loaded();
    void startVideo();

    Request m_request;
    BackdropPower &m_power;
    bool m_visible = false;
    bool m_reduceMotion = false;
    double m_blur = 12;
    double m_dim = 0.55;
    std::optional<BackdropMedia> m_media;
    BackdropMediaLoad *m_load = nullptr;
    BackdropMotion *m_motion = nullptr;
    VideoSource m_videoSource;
    std::unique_ptr<VideoLoopPort> m_video;

    struct Cache
    {
        QImage image;
        QSize viewPixels;
        double blur = -1;
        double dim = -1;
        Theme theme;
        quint64 frame = 0;
    };
    mutable Cache m_cache;
    mutable Preparation m_preparation;
    mutable Upscale m_upscale;
};
