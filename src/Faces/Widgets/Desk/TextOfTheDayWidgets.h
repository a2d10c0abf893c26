#pragma once

#include "Faces/Kit/PainterItem.h"

#include <QColor>
#include <QDateTime>
#include <QString>

#include <optional>

struct Theme;

// One large text under a header, with an optional caption and detail at the
// bottom of the card.
struct LargeTextCard
{
    QString symbol;
    QString header;
    QString text;
    std::optional<QString> caption;
    std::optional<QString> detail;
    std::optional<QColor> tint;

    // The large text's size: a third of the inner height, at most 0.24 u.
    static qreal textSize(qreal h, qreal u);
    void paint(QPainter &painter, const QRectF &bounds, const Environment &env) const;
};

// A quotation a day, in table order, moving on at local midnight.
class QuoteWidget final : public PainterItem
{
public:
    explicit QuoteWidget(std::optional<QDateTime> now = std::nullopt)
        : m_now(std::move(now))
    {}

    static LargeTextCard card(const QDate &day);

    void paint(QPainter &painter, const QRectF &bounds, const Environment &env) const override;
    Redraw nextRedraw(const Environment &) const override
    {
        return m_now ? Redraw::Never : Redraw::NextMinute;
    }

private:
    std::optional<QDateTime> m_now;
};

// An uncommon word a day with its part of speech and meaning.
class WordOfDayWidget final : public PainterItem
{
public:
    explicit WordOfDayWidget(std::optional<QDateTime> now = std::nullopt)
        : m_now(std::move(now))
    {}

    // The table's index for the day.
    static int index(const QDate &day);

    void paint(QPainter &painter, const QRectF &bounds, const Environment &env) const override;
    Redraw nextRedraw(const Environment &) const override
    {
        return m_now ? Redraw::Never : Redraw::NextMinute;
    }

private:
    std::optional<QDateTime> m_now;
};
