// The anchor of the display's CPU bench: the least a Qt widget can do to
// show the time full screen, redrawn once a second. With --picture it also
// shows the fair floor of a face with an animated corner: a 140-px
// translucent picture in the bottom corner that changes 6 times a second,
// repainted through the usual update(rect).
#include <QApplication>
#include <QDateTime>
#include <QImage>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <cstring>

namespace {

constexpr int PictureSide = 140;
constexpr int PictureFrames = 6;

class MinimalClock final : public QWidget
{
public:
    explicit MinimalClock(bool picture)
    {
        auto *timer = new QTimer(this);
        timer->setInterval(1000);
        connect(timer, &QTimer::timeout, this, qOverload<>(&QWidget::update));
        timer->start();
        if (!picture)
            return;
        for (int i = 0; i < PictureFrames; ++i) {
            QImage frame(PictureSide, PictureSide, QImage::Format_ARGB32_Premultiplied);
            frame.fill(Qt::transparent);
            QPainter painter(&frame);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setBrush(QColor::fromHsv(i * 60, 160, 230, 200));
            painter.setPen(Qt::NoPen);
            const int inset = 10 + 4 * i;
            painter.drawEllipse(
                QRect(inset, inset, PictureSide - 2 * inset, PictureSide - 2 * inset));
            painter.end();
            m_frames.append(frame);
        }
        auto *frames = new QTimer(this);
        frames->setInterval(1000 / PictureFrames);
        connect(frames, &QTimer::timeout, this, [this] {
            m_frame = (m_frame + 1) % PictureFrames;
            update(pictureRect());
        });
        frames->start();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::black);
        QFont font = painter.font();
        font.setPixelSize(height() / 4);
        painter.setFont(font);
        painter.setPen(Qt::white);
        painter.drawText(rect(),
                         Qt::AlignCenter,
                         QDateTime::currentDateTime().toString(QStringLiteral("HH:mm:ss")));
        if (!m_frames.isEmpty())
            painter.drawImage(pictureRect().topLeft(), m_frames.at(m_frame));
    }

private:
    QRect pictureRect() const
    {
        return QRect(width() - PictureSide - 24,
                     height() - PictureSide - 24,
                     PictureSide,
                     PictureSide);
    }

    QList<QImage> m_frames;
    int m_frame = 0;
};

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    bool picture = false;
    for (int i = 1; i < argc; ++i)
        picture = picture || std::strcmp(argv[i], "--picture") == 0;
    MinimalClock clock(picture);
    // With no window manager to honour a full-screen request, take the screen's size.
    clock.setGeometry(QGuiApplication::primaryScreen()->geometry());
    clock.show();
    return QApplication::exec();
}
