/*
 * Runs the slideshow: lists the chosen folder or album, deals its pictures in random order,
 * decodes one at a time and waits the interval before the next. follow() begins or ends a run when
 * its inputs change, and from there listed, pick, decoded and the sleep timer hand on to each
 * other. Each run has a number that its background jobs carry, so a result that comes back after
 * the run has changed is ignored.
 */
#include "Faces/Photos/PhotosSlideshow.h"

#include "Core/Settings/Defaults.h"
#include "Core/Time/ContinuousSleep.h"
#include "Core/WorkPool.h"

#include <QFileInfo>
#include <QPointer>
#include <QThreadPool>

#include <algorithm>
#include <numeric>

using namespace std::chrono;

// One thread for every slideshow's listing and decoding: each picture is
// large, and spreading them over threads leaves freed memory in every
// thread's allocator arena.
static QThreadPool &photosPool()
{
    static QThreadPool *pool = [] {
        auto *made = new QThreadPool;
        made->setMaxThreadCount(1);
        // A negative expiry keeps the thread alive between pictures instead of starting a new one
        // for each.
        made->setExpiryTimeout(-1);
        return made;
    }();
    return *pool;
}

PhotosSlideshow::PhotosSlideshow(const Defaults &defaults, QObject *parent)
    : PhotosSlideshow(defaults, libraryLister(), &PhotosLibrary::image, nullptr, parent)
{}

PhotosSlideshow::PhotosSlideshow(const Defaults &defaults,
                                 Lister lister,
                                 Decoder decoder,
                                 ContinuousSleep *sleep,
                                 QObject *parent)
    : QObject(parent)
    , m_defaults(defaults)
    , m_lister(std::move(lister))
    , m_decoder(std::move(decoder))
    , m_sleep(sleep ? sleep : new ContinuousSleep(this))
    , m_random(std::random_device{}())
{
    // Each interval begins with a fresh count of failures. The timer is stopped when a run ends,
    // so m_run is the run that started it.
    connect(m_sleep, &ContinuousSleep::elapsed, this, [this] {
        m_misses = 0;
        pick(m_run);
    });
}

PhotosSlideshow::~PhotosSlideshow() = default;

// Anything but "album" is listed as a folder; startRun has already turned away other sources.
PhotosSlideshow::Lister PhotosSlideshow::libraryLister()
{
    return [](const QString &source, const QString &folder, const QString &album) {
        if (source == u"album")
            return PhotosLibrary::albumItems(album);
        return PhotosLibrary::items(folder);
    };
}

int PhotosSlideshow::interval() const
{
    // Zero or less would decode in a tight loop.
    return int(qBound(qint64(1), m_defaults.integer(IntervalKey), qint64(24 * 3600)));
}

// Joins everything a run depends on into one string, so any change to it calls for a new run.
// Empty stands for not showing.
QString PhotosSlideshow::identity(bool showing, int maxPixels) const
{
    if (!showing)
        return {};
    return QStringList{m_defaults.string(SourceKey),
                       m_defaults.string(FolderKey),
                       m_defaults.string(AlbumKey),
                       QString::number(interval()),
                       QString::number(maxPixels)}
        .join(u'|');
}

// Cheap to call on every paint, as an unchanged identity returns at once. The state is left alone
// here, so the old picture stays up until the new run brings a picture or a message.
void PhotosSlideshow::follow(bool showing, int maxPixels)
{
    const QString next = identity(showing, maxPixels);
    if (next == m_identity)
        return;
    m_identity = next;
    m_maxPixels = maxPixels;
    // A new run; whatever the old one still has under way is dropped.
    ++m_run;
    m_sleep->stop();
    if (!m_identity.isEmpty())
        startRun();
}

void PhotosSlideshow::startRun()
{
    const QString source = m_defaults.string(SourceKey);
    const QString folder = m_defaults.string(FolderKey);
    const QString album = m_defaults.string(AlbumKey);
    const bool byFolder = source == u"folder" && !folder.isEmpty();
    const bool byAlbum = source == u"album" && !album.isEmpty();
    if (!byFolder && !byAlbum) {
        setState(State::NotChosen);
        return;
    }
    m_folderName = QFileInfo(folder).fileName();
    const quint64 run = m_run;
    // The job gets its own copies of the lister and the names, so it reads no member while
    // settings or the run change.
    WorkPool::run(
        photosPool(),
        this,
        [lister = m_lister, source, folder, album] { return lister(source, folder, album); },
        [this, run](const PhotosLibrary::Listing &listing) { listed(run, listing); });
}

void PhotosSlideshow::listed(quint64 run, const PhotosLibrary::Listing &listing)
{
    if (run != m_run)
        return;
    if (const auto *problem = std::get_if<PhotosProblem>(&listing)) {
        setState(State::Problem, *problem);
        return;
    }
    m_items = std::get<QStringList>(listing);
    // The deck and the last index refer to positions in the old list, so they go with it.
    m_deck.clear();
    m_last.reset();
    m_misses = 0;
    pick(run);
}

// Deals from the end of a shuffled deck, so every picture comes up once before any returns. A new
// deck must not open with the picture just shown: with last 2, a shuffle of 1, 0, 2 becomes 2, 0,
// 1 and deals 1. A single picture simply repeats. The count must be at least 1, which pick() sees
// to.
int PhotosSlideshow::nextIndex(QList<int> &deck,
                               int count,
                               std::optional<int> last,
                               std::mt19937 &random)
{
    if (deck.isEmpty()) {
        deck.resize(count);
        std::iota(deck.begin(), deck.end(), 0);
        std::shuffle(deck.begin(), deck.end(), random);
        if (count > 1 && last && deck.last() == *last)
            std::swap(deck.first(), deck.last());
    }
    return deck.takeLast();
}

void PhotosSlideshow::pick(quint64 run)
{
    if (run != m_run || m_items.isEmpty() || m_identity.isEmpty())
        return;
    const int index = nextIndex(m_deck, int(m_items.size()), m_last, m_random);
    m_last = index;
    WorkPool::run(
        photosPool(),
        this,
        [decoder = m_decoder, path = m_items[index], pixels = m_maxPixels] {
            return decoder(path, pixels);
        },
        [this, run](const QImage &image) { decoded(run, image); });
}

void PhotosSlideshow::decoded(quint64 run, const QImage &image)
{
    if (run != m_run)
        return;
    if (image.isNull()) {
        // With three pictures, two failures pick again and the third gives up. The timer is not
        // started then, so the problem stays until follow() begins a new run.
        if (++m_misses >= m_items.size()) {
            m_folderName.clear();
            setState(State::Problem, PhotosProblem::Unreadable);
            return;
        }
        pick(run);
        return;
    }
    // Has to come before m_picture and m_state are overwritten. After a message there is nothing
    // to fade from, so the picture fades in alone.
    m_previous = m_state == State::Picture ? m_picture : QImage();
    m_picture = image;
    ++m_number;
    m_arrived.start();
    m_state = State::Picture;
    m_problem.reset();
    emit changed();
    // The interval counts from the picture's arrival, so slow decoding does not shorten its time
    // on screen.
    m_sleep->start(seconds(interval()));
}

// For the states that show no picture: both images are let go, so a later picture does not fade
// from an outdated one.
void PhotosSlideshow::setState(State state, std::optional<PhotosProblem> problem)
{
    m_state = state;
    m_problem = problem;
    m_picture = QImage();
    m_previous = QImage();
    emit changed();
}

double PhotosSlideshow::pictureAge() const
{
    // Before the first picture the age is huge, so no fade counts as running.
    return m_arrived.isValid() ? m_arrived.elapsed() / 1000.0 : 1e9;
}
