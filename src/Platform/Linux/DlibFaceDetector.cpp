/*
 * Finds the faces in a grey frame and places landmarks on each. detect() loads the model through
 * ready(), takes its boxes either from search() or from the face remembered by the last search,
 * and fits the landmarks in each box on the full-size frame. The remembered face, frame size and
 * time change only when a search runs. Nothing here locks, so calls on one detector must not
 * overlap.
 */
#include "Platform/Linux/DlibFaceDetector.h"

#include <QFileInfo>
#include <QLoggingCategory>

#include <chrono>

#include <dlib/image_processing.h>
#include <dlib/image_processing/frontal_face_detector.h>
#include <dlib/serialize.h>

Q_LOGGING_CATEGORY(lcFaces, "velmarch.faces", QtInfoMsg)

struct DlibFaceDetector::Models
{
    dlib::frontal_face_detector faces = dlib::get_frontal_face_detector();
    dlib::shape_predictor landmarks;
};

namespace {

// The model file is large but not huge; anything far bigger is not it.
constexpr qint64 LargestModel = qint64(400) * 1024 * 1024;

// A grey frame viewed as a dlib image without a copy.
struct FrameView
{
    // Borrowed: the frame must outlive the view.
    const GreyFrame *frame;
};

// dlib's generic image interface finds this function and the three below by argument-dependent
// lookup, so their names and their place beside FrameView matter.
long num_rows(const FrameView &view)
{
    return view.frame->height;
}
long num_columns(const FrameView &view)
{
    return view.frame->width;
}
const void *image_data(const FrameView &view)
{
    return view.frame->pixels.data();
}
// Bytes from one row to the next; the rows are packed without padding.
long width_step(const FrameView &view)
{
    return view.frame->width;
}

} // namespace

namespace dlib {
template<>
struct image_traits<FrameView>
{
    typedef unsigned char pixel_type;
};
} // namespace dlib

static double steadySeconds()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

DlibFaceDetector::DlibFaceDetector(QString modelPath, Now now)
    : m_modelPath(std::move(modelPath))
    , m_now(now ? now : &steadySeconds)
{}

DlibFaceDetector::~DlibFaceDetector() = default;

bool DlibFaceDetector::ready()
{
    // One attempt per detector: after a failure every later call returns false without touching
    // the file or logging again.
    if (m_tried)
        return m_models != nullptr;
    m_tried = true;
    const QFileInfo file(m_modelPath);
    if (!file.isFile() || file.size() > LargestModel) {
        qCWarning(lcFaces) << "face landmark model missing:" << m_modelPath;
        return false;
    }
    try {
        auto models = std::make_unique<Models>();
        dlib::deserialize(m_modelPath.toStdString()) >> models->landmarks;
        if (models->landmarks.num_parts() != LandmarkCount) {
            qCWarning(lcFaces) << "face landmark model has" << models->landmarks.num_parts()
                               << "points, not" << LandmarkCount;
            return false;
        }
        // Kept only once read and checked, so m_models stays null after any failure.
        m_models = std::move(models);
    } catch (const std::exception &error) {
        qCWarning(lcFaces) << "face landmark model unreadable:" << error.what();
        return false;
    }
    return true;
}

static std::vector<dlib::rectangle> search(dlib::frontal_face_detector &faces,
                                           const GreyFrame &frame)
{
    // Half size: a quarter of the detector's work, and faces at a desk are
    // large enough to survive it.
    const long halfWidth = frame.width / 2;
    // An odd last row or column is dropped: a width of 641 gives 320, and the last column read is
    // 639.
    const long halfHeight = frame.height / 2;
    dlib::array2d<unsigned char> half(halfHeight, halfWidth);
    const std::uint8_t *p = frame.pixels.data();
    for (long y = 0; y < halfHeight; ++y) {
        const std::uint8_t *a = p + size_t(2 * y) * size_t(frame.width);
        const std::uint8_t *b = a + frame.width;
        // Each pixel is the rounded mean of a two by two block: 10, 10, 11 and 11 sum to 42, and
        // (42 + 2) / 4 gives 11.
        for (long x = 0; x < halfWidth; ++x)
            half[y][x] = (unsigned(a[2 * x]) + a[2 * x + 1] + b[2 * x] + b[2 * x + 1] + 2) / 4;
    }
    std::vector<dlib::rectangle> boxes = faces(half);
    // dlib's right and bottom edges belong to the box, hence the added 1: columns 10 to 19 become
    // 20 to 39.
    for (dlib::rectangle &box : boxes)
        box = dlib::rectangle(box.left() * 2,
                              box.top() * 2,
                              box.right() * 2 + 1,
                              box.bottom() * 2 + 1);
    return boxes;
}

QList<DetectedFace> DlibFaceDetector::detect(const GreyFrame &frame)
{
    QList<DetectedFace> found;
    // The size check keeps later reads inside the pixels. ready() comes last, so an unusable frame
    // does not load the model.
    if (frame.isEmpty() || frame.pixels.size() < size_t(frame.width) * size_t(frame.height)
        || !ready())
        return found;

    const double now = m_now();
    const QSize size(frame.width, frame.height);
    std::vector<dlib::rectangle> boxes;
    // Reuse does not move m_searchedAt, so the box expires: searched at 10.0, it serves at 10.3
    // but not at 10.5. A clock running backwards, another frame size or no remembered face also
    // forces a search.
    if (m_lastFace && m_lastSize == size && now - m_searchedAt >= 0
        && now - m_searchedAt < RedetectAfter) {
        boxes.emplace_back(m_lastFace->left(),
                           m_lastFace->top(),
                           m_lastFace->right(),
                           m_lastFace->bottom());
    } else {
        boxes = search(m_models->faces, frame);
        m_searchedAt = now;
        m_lastSize = size;
        // Forgotten first, so a search that finds nothing leaves no old box to reuse.
        m_lastFace.reset();
        for (const dlib::rectangle &box : boxes) {
            const QRect rect(QPoint(int(box.left()), int(box.top())),
                             QPoint(int(box.right()), int(box.bottom())));
            // Only the tallest face is remembered, the first among equals. A searched frame can
            // therefore return several faces, and the frames reusing its box just one.
            if (!m_lastFace || rect.height() > m_lastFace->height())
                m_lastFace = rect;
        }
    }

    const FrameView view{&frame};
    for (const dlib::rectangle &box : boxes) {
        const dlib::full_object_detection shape = m_models->landmarks(view, box);
        QList<QPointF> points;
        points.reserve(LandmarkCount);
        for (unsigned long i = 0; i < shape.num_parts(); ++i)
            points.append(QPointF(shape.part(i).x(), shape.part(i).y()));
        found.append(
            faceOf(QRectF(QPointF(box.left(), box.top()), QPointF(box.right(), box.bottom())),
                   points,
                   QSize(frame.width, frame.height)));
    }
    return found;
}
