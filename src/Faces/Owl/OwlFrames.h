#pragma once

#include "Core/Owl/MascotMood.h"
#include "Core/Owl/OwlFrameTiming.h"

#include <QByteArray>
#include <QColor>
#include <QHash>
#include <QImage>
#include <QString>

#include <memory>
#include <optional>

class QBuffer;
class QImageReader;

// Plays the owl's animated picture for one pose: picks the frame for a time,
// decodes it straight to the size it is shown at, draws the cream outline
// around it and keeps decoded frames of one size within a budget. Without an
// animation every time gives the outlined still picture. Never shared.
class OwlFrames final
{
public:
    static constexpr qsizetype DefaultKeptBytes = 20 * 1024 * 1024;
    // The outline's radius as a share of the picture's larger side.
    static constexpr qreal OutlineShare = 0.014;
    static QColor outlineColor() { return QColor::fromRgbF(1.0f, 0.953f, 0.839f); }

    // The mood's still picture; when moving, also its bundled "-loop" animation.
    OwlFrames(MascotMood mood, bool moving);
    OwlFrames(const QString &stillName, const std::optional<QByteArray> &gif, qsizetype keptBytes);
    ~OwlFrames();
    OwlFrames(const OwlFrames &) = delete;
    OwlFrames &operator=(const OwlFrames &) = delete;

    const QString &stillName() const { return m_stillName; }
    bool hasSource() const { return m_source != nullptr; }
    // When each frame ends, in hundredths of a second into the loop; empty without animation.
    const QList<int> &ends() const { return m_timing.ends(); }
    qsizetype keptBytes() const { return m_keptBytes; }
    qsizetype keptBytesUsed() const { return m_kept.bytes; }

    // The outlined frame `t` seconds into the loop, its larger side at most
    // maxPixels; null when there is none to show.
    QImage frame(double t, int maxPixels);
    // How many frames were decoded or drawn afresh so far.
    int decodes() const { return m_decodes; }

    // The picture scaled down to maxPixels, on a cream silhouette grown by the
    // outline's radius; null when the bitmaps cannot be made.
    static QImage outlined(const QImage &image, int maxPixels);
    // The bundled picture of that name, else our own drawing of the mood whose
    // picture has that name, at maxPixels; null when neither exists.
    static QImage stillPicture(const QString &name, int maxPixels);
    // The mood's bundled "-loop" animation, none when there is none.
    static std::optional<QByteArray> loopData(MascotMood mood);

private:
    struct Kept
    {
        int pixels = 0;
        QHash<int, QImage> frames;
        qsizetype bytes = 0;
    };
    struct Current
    {
        int index = 0;
        int pixels = 0;
        QImage image;
    };

    bool openSource();
    QImage decode(int index, int maxPixels);

    QString m_stillName;
    QByteArray m_gif;
    std::unique_ptr<QBuffer> m_buffer;
    std::unique_ptr<QImageReader> m_source;
    QSize m_canvas;
    int m_nextIndex = 0; // the frame the source reads next; GIF frames build on each other
    OwlFrameTiming m_timing;
    qsizetype m_keptBytes = DefaultKeptBytes;
    Kept m_kept;
    std::optional<Current> m_current;
    int m_decodes = 0;
};
