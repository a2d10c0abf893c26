#pragma once

#include "Core/Photos/PhotosLibrary.h"

#include <QElapsedTimer>
#include <QImage>
#include <QObject>
#include <QStringList>

#include <functional>
#include <optional>
#include <random>

class ContinuousSleep;
class Defaults;

// The photos face's slideshow: lists the chosen folder or album once per
// run, then decodes one random picture after another off the main thread,
// each round in a new order. Only the picture on screen and the one fading
// out are held. Main thread only.
class PhotosSlideshow final : public QObject
{
    Q_OBJECT

public:
    enum class State { Loading, NotChosen, Problem, Picture };

    static inline const QString SourceKey = QStringLiteral("photosSource");
    static inline const QString FolderKey = QStringLiteral("photosFolder");
    static inline const QString AlbumKey = QStringLiteral("photosAlbum");
    static inline const QString IntervalKey = QStringLiteral("photosInterval");

    using Lister = std::function<
        PhotosLibrary::Listing(const QString &source, const QString &folder, const QString &album)>;
    using Decoder = std::function<QImage(const QString &path, int maxPixels)>;

    // Settings are not owned and outlive the slideshow. Tests hand in their
    // own lister, decoder and sleep.
    explicit PhotosSlideshow(const Defaults &defaults, QObject *parent = nullptr);
    PhotosSlideshow(const Defaults &defaults,
                    Lister lister,
                    Decoder decoder,
                    ContinuousSleep *sleep,
                    QObject *parent = nullptr);
    ~PhotosSlideshow() override;

    // Runs while showing; a change of settings, size or showing starts a
    // fresh run. Cheap when nothing changed.
    void follow(bool showing, int maxPixels);

    State state() const { return m_state; }
    std::optional<PhotosProblem> problem() const { return m_problem; }
    QString folderName() const { return m_folderName; }
    const QImage &picture() const { return m_picture; }
    const QImage &previous() const { return m_previous; }
    int number() const { return m_number; }
    // Seconds since the picture on screen arrived, for the cross-fade.
    double pictureAge() const;
    bool isRunning() const { return !m_identity.isEmpty(); }

    static Lister libraryLister();
    // Default chooser: the next index to show from a deck, refilled in a
    // random order that never starts with the last one shown.
    static int nextIndex(QList<int> &deck, int count, std::optional<int> last, std::mt19937 &random);

signals:
    void changed();

private:
    QString identity(bool showing, int maxPixels) const;
    void startRun();
    void listed(quint64 run, const PhotosLibrary::Listing &listing);
    void pick(quint64 run);
    void decoded(quint64 run, const QImage &image);
    void setState(State state, std::optional<PhotosProblem> problem = {});
    int interval() const;

    const Defaults &m_defaults;
    Lister m_lister;
    Decoder m_decoder;
    ContinuousSleep *m_sleep;
    QString m_identity;
    int m_maxPixels = 0;
    quint64 m_run = 0;
    bool m_busy = false;
    QStringList m_items;
    QList<int> m_deck;
    std::optional<int> m_last;
    int m_misses = 0;
    State m_state = State::Loading;
    std::optional<PhotosProblem> m_problem;
    QString m_folderName;
    QImage m_picture;
    QImage m_previous;
    int m_number = 0;
    QElapsedTimer m_arrived;
    std::mt19937 m_random;
};
