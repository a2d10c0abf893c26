// The anchor of the display's CPU bench: the least a Qt widget can do to
// show the time full screen, redrawn once a second.
#include <QApplication>
#include <QDateTime>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QWidget>

namespace {

class MinimalClock final : public QWidget
{
public:
    MinimalClock()
    {
        auto *timer = new QTimer(this);
        timer->setInterval(1000);
        connect(timer, &QTimer::timeout, this, qOverload<>(&QWidget::update));
        timer->start();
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
    }
};

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    MinimalClock clock;
    // With no window manager to honour a full-screen request, take the screen's size.
    clock.setGeometry(QGuiApplication::primaryScreen()->geometry());
    clock.show();
    return QApplication::exec();
}
