/*
 * Draws the list of changed jobs and turns clicks on it into one of two callbacks: open a job's
 * program, or close. The static layout() is the one source of geometry; painting, hit testing, the
 * size hint and the screen reader's parts call it with the same job count, so they agree on where
 * a row lies. Mouse releases and screen reader presses both end in clickAt(), which looks the row
 * up and picks the callback. The jobs and the time are fixed at construction, and m_hovered,
 * holding a job's id, is the state that changes later.
 */
#include "UI/Panels/AwaySummaryView.h"

#include "Faces/Away/AwayFace.h"
#include "Faces/Kit/FitText.h"
#include "Faces/Kit/Fonts.h"
#include "Faces/Kit/PartsAccessible.h"
#include "Faces/Kit/Symbols.h"
#include "UI/Panels/JobBringForward.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

#include <cmath>

namespace {

constexpr qreal Padding = 10;
constexpr qreal Spacing = 2;
constexpr qreal HeadingSize = 15;
constexpr qreal TitleSize = 13;
constexpr qreal CaptionSize = 12;
constexpr qreal RowInsetX = 10;
constexpr qreal RowInsetY = 7;
constexpr qreal SymbolSide = 16;
constexpr qreal OpenSide = 14;
// Bounds the text that has to be measured and elided, however long a title or detail is.
constexpr qsizetype LongestLine = 256;

const QColor s_primary = Qt::white;
const QColor s_secondary = QColor::fromRgbF(1, 1, 1, 0.6f);

QFont panelFont(qreal size, QFont::Weight weight)
{
    QFont result(Fonts::Standard);
    result.setPixelSize(int(size));
    result.setWeight(weight);
    return result;
}

qreal lineHeight(const QFont &f)
{
    // Leaves out the font's leading and rounds up, so that lines stack on whole pixels without
    // being clipped.
    const QFontMetricsF metrics(f);
    return std::ceil(metrics.ascent() + metrics.descent());
}

qreal rowHeight()
{
    // drawRow() takes the same terms off again: two insets, the title line, a gap of 2 and the
    // caption line. Change them in both places, or the caption no longer fits its box.
    return 2 * RowInsetY + lineHeight(panelFont(TitleSize, QFont::Medium)) + 2
           + lineHeight(panelFont(CaptionSize, QFont::Normal));
}

QColor stateColor(JobState state)
{
    switch (state) {
    case JobState::Running:
    case JobState::NeedsYou:
        return QColor::fromRgbF(1.0f, 0.584f, 0.0f);
    case JobState::Done:
        return QColor::fromRgbF(0.204f, 0.78f, 0.349f);
    case JobState::Failed:
        return QColor::fromRgbF(1.0f, 0.231f, 0.188f);
    case JobState::Finished:
        return QColor::fromRgbF(0.0f, 0.478f, 1.0f);
    }
    // Reached for a value outside the listed states; the switch has no default, so a compiler can
    // warn about a state that was added but not handled.
    return s_primary;
}

void drawLine(QPainter &painter,
              const QRectF &rect,
              const QString &whole,
              const QFont &f,
              const QColor &color)
{
    QString text = whole.left(LongestLine);
    // The cut counts UTF-16 units and may split a surrogate pair. If unit 256 is the first half of
    // one, it is dropped and 255 remain. When the text was cut it holds 256 units, so back() has
    // something to read.
    if (text.size() < whole.size() && text.back().isHighSurrogate())
        text.chop(1);
    painter.setFont(f);
    painter.setPen(color);
    painter.drawText(rect,
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     FitText::elided(f, text, rect.width()));
}

// Screen readers get a "Close" action on the panel, and its lines one by
// one: a row that opens its program is a button that says where.
class SummaryAccessible final : public PartsAccessible
{
public:
    explicit SummaryAccessible(AwaySummaryView *view)
        : PartsAccessible(view, QAccessible::Dialog)
    {}

    std::vector<AccessiblePart> parts() const override { return view()->accessibleParts(); }
    bool press(const QPointF &at) override
    {
        // Takes the same path as a mouse click, so a press on a job with a program opens it and a
        // press elsewhere closes the panel.
        view()->clickAt(at);
        return true;
    }
    bool takesPresses() const override { return true; }

    QStringList actionNames() const override
    {
        // Adds to the actions of the base class, and doAction() hands names other than "Close"
        // back to it.
        return QAccessibleWidget::actionNames() << closeAction();
    }
    void doAction(const QString &name) override
    {
        if (name == closeAction())
            view()->closeRequested();
        else
            QAccessibleWidget::doAction(name);
    }
    static QString closeAction() { return QStringLiteral("Close"); }

private:
    AwaySummaryView *view() const { return static_cast<AwaySummaryView *>(widget()); }
};

// Qt offers the factory a class name and an object when it needs an accessible interface. The name
// check is what makes the cast valid; null tells Qt to look further.
QAccessibleInterface *summaryAccessible(const QString &className, QObject *object)
{
    if (className == QLatin1String("AwaySummaryView") && object && object->isWidgetType())
        return new SummaryAccessible(static_cast<AwaySummaryView *>(object));
    return nullptr;
}

} // namespace

AwaySummaryView::AwaySummaryView(QList<Job> jobs,
                                 QDateTime now,
                                 std::function<void()> onClose,
                                 std::function<void(const JobHost &)> onOpen,
                                 QWidget *parent)
    : QWidget(parent)
    , m_jobs(std::move(jobs))
    , m_now(std::move(now))
    , m_onClose(std::move(onClose))
    , m_onOpen(std::move(onOpen))
{
    Fonts::registerAll();
    // A static local is set up once per process, so later views do not install the factory again.
    static const bool accessible = [] {
        QAccessible::installFactory(summaryAccessible);
        return true;
    }();
    Q_UNUSED(accessible);
    // Without tracking, move events come only while a button is held, and rows would not light up
    // under the pointer.
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);
    setAccessibleName(heading());
    // Needs m_jobs, which the initialiser list has already filled; sizeHint() derives the height
    // from its count.
    setFixedSize(sizeHint());
}

// Walks down from the top padding, with y at the bottom of what has been placed so far. The inner
// width is 400 - 2 * 10 = 380; rows take all of it, while the heading and the more line are inset
// by a further 10 per side, to 360, which lines them up with the rows' content.
AwaySummaryView::Layout AwaySummaryView::layout(qsizetype jobs)
{
    Layout result;
    const qreal inner = Width - 2 * Padding;
    qreal y = Padding;
    const qreal heading = lineHeight(panelFont(HeadingSize, QFont::DemiBold));
    result.heading = QRectF(Padding + RowInsetX, y, inner - 2 * RowInsetX, heading);
    y += heading + 6;
    const qreal row = rowHeight();
    for (qsizetype i = 0; i < qMin<qsizetype>(jobs, MaxRows); ++i) {
        y += Spacing;
        result.rows.append(QRectF(Padding, y, inner, row));
        y += row;
    }
    // Six jobs fill the rows and leave this rectangle empty; eight give six rows and a "+2 more"
    // line. Callers test the rectangle for emptiness to know whether to use moreLine().
    if (jobs > MaxRows) {
        y += Spacing;
        const qreal more = lineHeight(panelFont(CaptionSize, QFont::Normal));
        result.more = QRectF(Padding + RowInsetX, y, inner - 2 * RowInsetX, more);
        y += more;
    }
    result.height = int(std::ceil(y + Padding));
    return result;
}

QString AwaySummaryView::caption(const Job &job, const QDateTime &now)
{
    // Detail and time are optional, and joining a list keeps a missing one from leaving a stray
    // separator.
    QStringList parts{job.stateText()};
    if (job.detail && !job.detail->isEmpty())
        parts.append(*job.detail);
    if (const std::optional<QString> time = job.timeText(now))
        parts.append(*time);
    return parts.join(QStringLiteral(" \u00B7 "));
}

QSize AwaySummaryView::sizeHint() const
{
    return QSize(Width, layout(m_jobs.size()).height);
}

std::optional<qsizetype> AwaySummaryView::rowAt(const QPointF &point) const
{
    const Layout lines = layout(m_jobs.size());
    for (qsizetype i = 0; i < lines.rows.size(); ++i) {
        // The same rounding as the hover fill, so a row reacts where it is seen to light up. The
        // cut corners and the gaps of 2 between rows belong to no row, and a click there closes
        // the panel.
        QPainterPath area;
        area.addRoundedRect(lines.rows.at(i), 10, 10);
        if (area.contains(point))
            return i;
    }
    return std::nullopt;
}

std::vector<AccessiblePart> AwaySummaryView::accessibleParts() const
{
    const Layout lines = layout(m_jobs.size());
    std::vector<AccessiblePart> parts;
    parts.push_back({lines.heading, heading(), {}, AccessibleRole::Text, {}});
    // Rows follow the order of the jobs from the first one, so a row's index is also its job's
    // index.
    for (qsizetype i = 0; i < lines.rows.size(); ++i) {
        const Job &job = m_jobs.at(i);
        const QString name = job.title + QStringLiteral(", ") + caption(job, m_now);
        // A known program makes the row a button with a hint that names it; otherwise it is read
        // as plain text.
        if (job.host)
            parts.push_back(
                {lines.rows.at(i),
                 name,
                 QStringLiteral("Shows it in %1").arg(JobBringForward::appName(job.host->app)),
                 AccessibleRole::Button,
                 {}});
        else
            parts.push_back({lines.rows.at(i), name, {}, AccessibleRole::Text, {}});
    }
    if (!lines.more.isEmpty())
        parts.push_back({lines.more, moreLine(), {}, AccessibleRole::Text, {}});
    return parts;
}

QString AwaySummaryView::heading()
{
    return QStringLiteral("While you were away");
}

QString AwaySummaryView::moreLine() const
{
    // Makes sense only above MaxRows: 8 jobs give "+2 more", while 6 would give "+0 more".
    return QStringLiteral("+%1 more").arg(m_jobs.size() - MaxRows);
}

void AwaySummaryView::closeRequested()
{
    if (m_onClose)
        m_onClose();
}

void AwaySummaryView::clickAt(const QPointF &point)
{
    const std::optional<qsizetype> row = rowAt(point);
    if (row && m_jobs.at(*row).host) {
        // The callback may close the panel and delete this view.
        const JobHost host = *m_jobs.at(*row).host;
        if (m_onOpen)
            m_onOpen(host);
        // A row with a program does not fall through to closeRequested(); whether the panel closes
        // after opening is up to the callback.
        return;
    }
    closeRequested();
}

void AwaySummaryView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const Layout lines = layout(m_jobs.size());
    drawLine(painter, lines.heading, heading(), panelFont(HeadingSize, QFont::DemiBold), s_primary);
    for (qsizetype i = 0; i < lines.rows.size(); ++i)
        drawRow(painter, lines.rows.at(i), m_jobs.at(i));
    if (!lines.more.isEmpty())
        drawLine(painter, lines.more, moreLine(), panelFont(CaptionSize, QFont::Normal), s_secondary);
}

void AwaySummaryView::drawRow(QPainter &painter, const QRectF &rect, const Job &job) const
{
    const bool opens = job.host.has_value();
    // Compares ids. An empty m_hovered equals no id, so nothing is lit when the pointer is off the
    // rows.
    const bool hovered = opens && m_hovered == job.id;
    if (hovered) {
        QColor fill = s_primary;
        fill.setAlphaF(0.08f);
        QPainterPath area;
        area.addRoundedRect(rect, 10, 10);
        painter.fillPath(area, fill);
    }
    const QRectF inner = rect.adjusted(RowInsetX, RowInsetY, -RowInsetX, -RowInsetY);
    const qreal titleHeight = lineHeight(panelFont(TitleSize, QFont::Medium));
    Symbols::draw(painter,
                  QRectF(inner.left(),
                         inner.top() + (titleHeight - SymbolSide) / 2,
                         SymbolSide,
                         SymbolSide),
                  AwayFace::symbol(job.state),
                  stateColor(job.state));
    const qreal left = inner.left() + SymbolSide + 8;
    // Room for the arrow is kept only on rows that open. Of the inner width of 360, the symbol and
    // its gap take 24, leaving 336 for text, or 314 once the arrow's 14 + 8 is gone.
    const qreal right = inner.right() - (opens ? OpenSide + 8 : 0);
    drawLine(painter,
             QRectF(left, inner.top(), right - left, titleHeight),
             job.title,
             panelFont(TitleSize, QFont::Medium),
             s_primary);
    drawLine(painter,
             QRectF(left,
                    inner.top() + titleHeight + 2,
                    right - left,
                    inner.bottom() - inner.top() - titleHeight - 2),
             caption(job, m_now),
             panelFont(CaptionSize, QFont::Normal),
             s_secondary);
    if (opens) {
        QColor mark = s_secondary;
        // The arrow has alpha 0.6 under the pointer and 0.3 otherwise.
        mark.setAlphaF(hovered ? mark.alphaF() : mark.alphaF() * 0.5f);
        Symbols::draw(painter,
                      QRectF(inner.right() - OpenSide,
                             inner.top() + (titleHeight - OpenSide) / 2,
                             OpenSide,
                             OpenSide),
                      QStringLiteral("arrow.up.forward.app"),
                      mark);
    }
}

void AwaySummaryView::mouseMoveEvent(QMouseEvent *event)
{
    const std::optional<qsizetype> row = rowAt(event->position());
    std::optional<QString> next;
    // Rows without a program count as no hover, so they do not light up as if they could be
    // clicked.
    if (row && m_jobs.at(*row).host)
        next = m_jobs.at(*row).id;
    // Moves within one row change nothing and cost no repaint.
    if (next != m_hovered) {
        m_hovered = next;
        update();
    }
}

void AwaySummaryView::leaveEvent(QEvent *)
{
    // No move event follows once the pointer has left, so the last row would stay lit without
    // this.
    if (m_hovered) {
        m_hovered.reset();
        update();
    }
}

void AwaySummaryView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        clickAt(event->position());
}

bool AwaySummaryView::event(QEvent *event)
{
    // The tip is looked up at the moment Qt asks for it, by the same hit test as a click. Off the
    // rows, or on a job without a program, a tip still showing from another row is taken down.
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const std::optional<qsizetype> row = rowAt(help->pos());
        if (row && m_jobs.at(*row).host)
            // Rich text with the name escaped: a path may hold anything.
            QToolTip::showText(help->globalPos(),
                               QStringLiteral("<p style='white-space:pre'>Show in %1</p>")
                                   .arg(JobBringForward::appName(m_jobs.at(*row).host->app)
                                            .toHtmlEscaped()),
                               this);
        else
            QToolTip::hideText();
        return true;
    }
    return QWidget::event(event);
}
