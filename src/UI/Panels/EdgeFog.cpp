/*
 * Lays a frost along the edges of the screens with a short hint near the bottom, and fades both in
 * and out. show() makes one click-through FogPanel per screen; without a compositor to blend the
 * frost, the window shrinks to the hint capsule and is cut to its shape. The static size, position
 * and mask helpers serve both show() and the panel's painting, so the two modes put the capsule in
 * the same place. hide() moves the panels from m_panels to m_closing, where they stay until their
 * fade-out is over and they are closed.
 */
#include "UI/Panels/EdgeFog.h"

#include "Faces/Kit/Symbols.h"
#include "Platform/PanelWindowing.h"
#include "UI/Panels/Glass.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QRegion>
#include <QResizeEvent>
#include <QScreen>
#include <QTimer>

namespace {

// Used both to measure the hint and to draw it; a different font in one of them would make the
// text miss its capsule.
QFont hintFont()
{
    QFont font = QGuiApplication::font();
    font.setPixelSize(15);
    font.setWeight(QFont::DemiBold);
    return font;
}

constexpr int SymbolSize = 17;
constexpr int SymbolGap = 6;

// One screen's fog: the frost through the edge mask and the hint capsule, or
// the capsule alone when nothing would blend the frost.
class FogPanel final : public QWidget
{
public:
    FogPanel(PanelWindowing *windowing, FogReason reason, bool frost)
        : QWidget(nullptr,
                  Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint
                      | Qt::WindowDoesNotAcceptFocus | Qt::WindowTransparentForInput)
        , m_windowing(windowing)
        , m_reason(reason)
        , m_frost(frost)
    {
        setObjectName(QStringLiteral("edgeFog"));
        setAttribute(Qt::WA_ShowWithoutActivating);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        // hide() ends with close(), and this attribute makes that free the panel; the QPointers to
        // it then turn null.
        setAttribute(Qt::WA_DeleteOnClose);
        setFocusPolicy(Qt::NoFocus);
        if (frost)
            setAttribute(Qt::WA_TranslucentBackground);
        // Asking for the id creates the native window now, so the translucency above has to be set
        // first.
        winId();
        setAttribute(Qt::WA_X11NetWmWindowTypeNotification);
    }

    void present(const QRect &geometry)
    {
        setGeometry(geometry);
        if (m_frost) {
            m_frostImage = QImage(geometry.size(), QImage::Format_ARGB32_Premultiplied);
            m_frostImage.fill(QColor::fromRgbF(0.92f, 0.93f, 0.95f, float(EdgeFog::FrostAlpha)));
            QPainter masking(&m_frostImage);
            // DestinationIn keeps the frost's colour and multiplies its alpha by the mask's: full
            // at the screen's edge, half where the mask is half, nothing in the middle. It is done
            // once here, so that painting just copies an image.
            masking.setCompositionMode(QPainter::CompositionMode_DestinationIn);
            masking.drawImage(0, 0, EdgeFog::edgeMask(geometry.size()));
        }
        if (m_windowing)
            m_windowing->prepare(PanelWindowing::WindowID(winId()));
        // Set before show(), so the window does not flash at full strength ahead of the fade-in.
        setWindowOpacity(0);
        show();
        raise();
        if (m_windowing)
            m_windowing->keepAbove(PanelWindowing::WindowID(winId()));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QRect hint = rect();
        if (m_frost) {
            painter.drawImage(0, 0, m_frostImage);
            // This rectangle includes HintMargin on each side, which is taken off below to get the
            // capsule itself.
            hint = EdgeFog::hintRect(size(), EdgeFog::hintSize(m_reason, hintFont()));
        }
        // The window is the capsule itself when there is no frost.
        const QRectF capsule = m_frost ? QRectF(hint).adjusted(EdgeFog::HintMargin,
                                                               EdgeFog::HintMargin,
                                                               -EdgeFog::HintMargin,
                                                               -EdgeFog::HintMargin)
                                       : QRectF(rect());
        QPainterPath path;
        path.addRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);
        Glass::paint(painter, path, m_frost ? Glass::Backing::Translucent : Glass::Backing::Opaque);
        const QFont font = hintFont();
        const QString text = EdgeFog::hintText(m_reason);
        const qreal left = capsule.left() + EdgeFog::HintPadding;
        const qreal cy = capsule.center().y();
        Symbols::draw(painter,
                      QRectF(left, cy - SymbolSize / 2.0, SymbolSize, SymbolSize),
                      EdgeFog::hintSymbol(m_reason),
                      Qt::white);
        painter.setFont(font);
        painter.setPen(Qt::white);
        // The text starts 17 + 6 = 23 after the symbol's left edge and may run to the capsule's
        // right edge; hintSize() has counted the padding that stays free there.
        painter.drawText(QRectF(left + SymbolSize + SymbolGap,
                                capsule.top(),
                                capsule.right() - left - SymbolSize - SymbolGap,
                                capsule.height()),
                         Qt::AlignLeft | Qt::AlignVCenter,
                         text);
    }

    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        // Nothing would blend the corners: cut the window to the capsule.
        if (!m_frost) {
            // A mask is on or off per pixel, so it needs no blending. It follows from the size and
            // is rebuilt whenever that changes.
            QPainterPath path;
            path.addRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
            setMask(QRegion(path.toFillPolygon().toPolygon()));
        }
    }

private:
    PanelWindowing *m_windowing;
    FogReason m_reason;
    bool m_frost;
    QImage m_frostImage;
};

// No start value is set, so the animation begins at the opacity the panel has at that moment; a
// fade-out that cuts into a fade-in goes on from there without a jump. As a child of the panel,
// the animation dies with it, and hide() can find it.
void fade(QWidget *panel, double to, int ms)
{
    auto *animation = new QPropertyAnimation(panel, "windowOpacity", panel);
    animation->setDuration(ms);
    animation->setEndValue(to);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

} // namespace

// An empty ScreenList falls back to the application's own screens.
EdgeFog::EdgeFog(PanelWindowing *windowing, ScreenList screens, QObject *parent)
    : QObject(parent)
    , m_windowing(windowing)
    , m_screens(screens ? std::move(screens) : ScreenList(&QGuiApplication::screens))
{}

EdgeFog::~EdgeFog()
{
    // Covers the panels on show and those still fading out. The timer in hide() has this object as
    // context, so it does not fire after this.
    for (const QPointer<QWidget> &panel : std::as_const(m_panels))
        delete panel.data();
    for (const QPointer<QWidget> &panel : std::as_const(m_closing))
        delete panel.data();
}

QString EdgeFog::hintText(FogReason reason)
{
    return reason == FogReason::Posture ? tr("Sit up tall") : tr("Blink slowly a few times");
}

QString EdgeFog::hintSymbol(FogReason reason)
{
    return QString::fromLatin1(reason == FogReason::Posture ? Symbols::name("figure.stand")
                                                            : Symbols::name("eye"));
}

QSize EdgeFog::hintSize(FogReason reason, const QFont &font)
{
    const int textWidth = QFontMetrics(font).horizontalAdvance(hintText(reason));
    return {HintPadding * 2 + SymbolSize + SymbolGap + textWidth + HintMargin * 2,
            HintHeight + HintMargin * 2};
}

// Relative to the screen's top left corner, not the desktop. As the hint's size includes its
// margin, the visible capsule ends HintLift + HintMargin above the bottom edge.
QRect EdgeFog::hintRect(QSize screen, QSize hint)
{
    return {(screen.width() - hint.width()) / 2,
            screen.height() - HintLift - hint.height(),
            hint.width(),
            hint.height()};
}

QImage EdgeFog::edgeMask(QSize size)
{
    QImage mask(size, QImage::Format_ARGB32_Premultiplied);
    mask.fill(Qt::transparent);
    // An empty image cannot be painted on, so it is returned before a painter is opened.
    if (size.isEmpty())
        return mask;
    const qreal w = size.width();
    const qreal h = size.height();
    // A sixth of the shorter side, so that the bands are equally deep on all four edges: 180 on a
    // 1920 x 1080 screen.
    const qreal band = std::min(w, h) / 6;
    QPainter painter(&mask);
    struct Band
    {
        QRectF rect;
        QPointF opaque;
        QPointF clear;
    };
    // Top, bottom, left, right: opaque at the screen's edge.
    const Band bands[] = {
        {{0, 0, w, band}, {0, 0}, {0, band}},
        {{0, h - band, w, band}, {0, h}, {0, h - band}},
        {{0, 0, band, h}, {0, 0}, {band, 0}},
        {{w - band, 0, band, h}, {w, 0}, {w - band, 0}},
    };
    // Only the alpha matters to the caller, not the black. Bands add up where they cross: in a
    // corner, halfway through both, 0.5 over 0.5 gives 0.75, so the fog thickens there.
    for (const Band &b : bands) {
        QLinearGradient gradient(b.opaque, b.clear);
        gradient.setColorAt(0, Qt::black);
        gradient.setColorAt(1, Qt::transparent);
        painter.fillRect(b.rect, gradient);
    }
    return mask;
}

void EdgeFog::show(FogReason reason)
{
    // Panels from an earlier call fade out while the new ones fade in.
    hide();
    const bool frost = m_windowing && m_windowing->hasCompositor();
    // The list is asked for on each call, so a screen added or removed counts from the next
    // show().
    for (QScreen *screen : m_screens()) {
        if (!screen)
            continue;
        const QRect frame = screen->geometry();
        auto *panel = new FogPanel(m_windowing, reason, frost);
        QRect geometry = frame;
        // Shrinks the window to the capsule by taking the margin off, then moves it from screen to
        // desktop coordinates: a screen that starts at x = 1920 adds 1920.
        if (!frost)
            geometry = hintRect(frame.size(), hintSize(reason, hintFont()))
                           .adjusted(HintMargin, HintMargin, -HintMargin, -HintMargin)
                           .translated(frame.topLeft());
        panel->present(geometry);
        fade(panel, 1, FadeInMs);
        m_panels.append(panel);
    }
}

void EdgeFog::hide()
{
    // Emptying m_panels first means that a second hide() finds nothing to do, and that panels() no
    // longer reports those fading out.
    const QList<QPointer<QWidget>> taken = std::exchange(m_panels, {});
    if (taken.isEmpty())
        return;
    for (const QPointer<QWidget> &panel : taken) {
        if (!panel)
            continue;
        // A running fade-in gives way to the fade-out.
        for (QPropertyAnimation *running : panel->findChildren<QPropertyAnimation *>())
            running->stop();
        fade(panel, 0, FadeOutMs);
    }
    // Keeps the fading panels within the destructor's reach until the timer below has closed them.
    m_closing.append(taken);
    QTimer::singleShot(FadeOutMs, this, [this, taken] {
        for (const QPointer<QWidget> &panel : taken) {
            m_closing.removeAll(panel);
            if (panel)
                panel->close();
        }
    });
}

QList<QWidget *> EdgeFog::panels() const
{
    QList<QWidget *> live;
    // A panel may have been destroyed from outside, which leaves a null entry to pass over.
    for (const QPointer<QWidget> &panel : m_panels) {
        if (panel)
            live.append(panel);
    }
    return live;
}
