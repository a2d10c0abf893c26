#pragma once

#include "Core/Clocks/ClockHours.h"
#include "Core/Clocks/ClockReading.h"
#include "Core/Look/RGB.h"
#include "Core/Sound/FoleySound.h"
#include "Faces/Clocks/ClockTextLine.h"
#include "Faces/Kit/PainterItem.h"

#include <QColor>
#include <QFont>
#include <QPointF>
#include <QString>

#include <functional>

class Defaults;
class QDateTime;
class QLocale;
class QPainter;
class QTime;

// What every look of the clock faces shares: it reads its own settings,
// may be told to hold still, and draws its lines of text through cached
// images so a second's redraw does not fill large glyph outlines again.
class ClockLook : public PainterItem
{
public:
    // Plays a sound when the user's rules allow it; night is the look's.
    using SoundPlayer = std::function<void(FoleySound sound, bool night)>;

    // Reads the keys the look shows; false when nothing changed.
    virtual bool readSettings(const Defaults &defaults) = 0;
    // Looks that move show their end state instead while this is on.
    virtual void setReduceMotion(bool reduce) { m_reduceMotion = reduce; }
    // The time shown: hour and minute in the user's locale.
    QString accessibleName(const Environment &env) const override;
    // The complete date, then the shortened time, for the looks that show both.
    static QString dateAndTimeName(const Environment &env);
    // The shortened time: hour and minute as the locale writes them.
    static QString shortTime(const QTime &time, const QLocale &locale);
    bool reduceMotion() const { return m_reduceMotion; }
    void setSoundPlayer(SoundPlayer player) { m_sound = std::move(player); }

    static QColor colour(const RGB &rgb, qreal opacity = 1.0);
    static QFont font(const QString &family,
                      qreal pixelSize,
                      QFont::Weight weight,
                      qreal letterSpacing = 0);
    // The reading in the moment's own zone, with the hour cycle of the
    // setting for the current locale.
    static ClockReading reading(const QDateTime &moment, ClockHours hours);
    // The point at a distance along an angle in degrees clockwise from
    // twelve o'clock, y growing downwards.
    static QPointF polar(const QPointF &centre, qreal angle, qreal distance);
    // The line shrunk to the width, down to the minimum scale, then cut.
    static ClockTextLine::Fit fit(const QFont &font,
                                  const QString &text,
                                  qreal width,
                                  qreal minimumScale,
                                  ClockTextLine::Digits digits = ClockTextLine::Digits::Proportional);

protected:
    void playSound(FoleySound sound, bool night) const
    {
        if (m_sound)
            m_sound(sound, night);
    }

private:
    bool m_reduceMotion = false;
    SoundPlayer m_sound;
};
