/*
 * Turns a symbol name into a tinted picture on a painter. A constant array of name pairs is loaded
 * once into a hash, and every lookup goes through that hash, so a name is known exactly when it
 * has a row in the array. Drawing resolves the name to an SVG resource, renders it at the
 * painter's pixel density, colours it and keeps the result in a cache shared by all calls. Later
 * draws with the same name, pixel size and tint only place the cached image. The cache has no
 * lock, so drawing must stay on one thread at a time.
 */
#include "Faces/Kit/Symbols.h"

#include <QCache>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QSet>
#include <QSvgRenderer>
#include <QtDebug>

#include <cmath>

namespace {

// Both fields point at string literals, so the array needs no allocation and its rows stay valid
// for the whole run.
struct Entry
{
    const char *name;
    // The bare file name: table() adds the folder and the .svg ending. Several names may share one
    // file, as "eye" and "eyes" do.
    const char *file;
};

// System name → file under :/symbols/: Material Design Icons, and ours
// (velmarch-*) where the set has nothing fitting. Keep sorted.
const Entry s_table[] = {
    {"airplane", "airplane"},
    {"airpodspro", "earbuds-pair"},
    {"arrow.counterclockwise", "counterclockwise"},
    {"arrow.down", "arrow-down"},
    {"arrow.left", "arrow-left"},
    {"arrow.right", "arrow-right"},
    {"arrow.up", "arrow-up"},
    {"arrow.up.forward.app", "open-in-new"},
    {"backward.fill", "skip-previous"},
    {"bandage.fill", "bandage"},
    {"battery.0percent", "battery-outline-v"},
    {"battery.100percent.bolt", "battery-charging-100"},
    {"battery.75percent", "battery-70"},
    {"bed.double.fill", "bed"},
    {"bell.and.waves.left.and.right.fill", "waveform"},
    {"bell.fill", "bell"},
    {"bird.fill", "bird"},
    {"birthday.cake.fill", "cake-variant"},
    {"bolt.fill", "bolt"},
    {"book.fill", "book-open-variant"},
    {"brain.head.profile", "brain"},
    {"bubble.left.and.bubble.right.fill", "forum"},
    {"bubble.left.fill", "thought-bubble"},
    {"building.2.fill", "city"},
    {"calendar", "calendar-month-outline"},
    {"calendar.badge.checkmark", "calendar-check"},
    {"calendar.badge.clock", "calendar-clock"},
    {"calendar.circle", "calendar-today"},
    {"calendar.day.timeline.left", "calendar-week"},
    {"camera.fill", "camera"},
    {"camera.macro", "flower"},
    {"car.fill", "car"},
    {"cat.fill", "cat"},
    {"character.book.closed", "book-alphabet"},
    {"chart.bar.fill", "chart-bar"},
    {"chart.xyaxis.line", "chart-line"},
    {"checklist", "format-list-checks"},
    {"checkmark.circle.fill", "check-circle"},
    {"chevron.down", "chevron-down"},
    {"chevron.left", "chevron-left"},
    {"chevron.right", "chevron-right"},
    {"chevron.up", "chevron-up"},
    {"circle.dotted", "dots-circle"},
    {"circle.grid.3x3.fill", "dots-grid"},
    {"clock", "clock-outline"},
    {"clock.fill", "clock-time-four-outline"},
    {"cloud.bolt.fill", "weather-lightning"},
    {"cloud.fill", "weather-cloudy"},
    {"cloud.rain.fill", "weather-pouring"},
    {"cloud.sun", "weather-partly-cloudy"},
    {"cloud.sun.fill", "weather-partly-cloudy"},
    {"cloud.sun.rain", "weather-partly-rainy"},
    {"computermouse", "mouse-outline"},
    {"cpu", "cpu-64-bit"},
    {"crown.fill", "crown"},
    {"cup.and.saucer", "coffee-outline"},
    {"cup.and.saucer.fill", "coffee"},
    {"deskclock", "clock-time-four-outline"},
    {"diamond.fill", "diamond-stone"},
    {"dog.fill", "dog"},
    {"dollarsign.circle.fill", "cash"},
    {"door.left.hand.closed", "door"},
    {"dot.radiowaves.left.and.right", "access-point"},
    {"drop.fill", "water"},
    {"ear.fill", "ear-hearing"},
    {"envelope.fill", "email"},
    {"exclamationmark.triangle", "velmarch-exclamation-triangle"},
    {"eye", "eye-outline"},
    {"eye.fill", "eye-outline"},
    {"eye.slash", "eye-slash"},
    {"eyes", "eye-outline"},
    {"face.smiling", "emoticon-happy"},
    {"figure.dance", "dance-ballroom"},
    {"figure.run", "run"},
    {"figure.stand", "figure-stand"},
    {"figure.walk", "walk"},
    {"film", "filmstrip"},
    {"flag.checkered", "flag-checkered"},
    {"flag.fill", "flag"},
    {"flame.fill", "fire"},
    {"folder.badge.questionmark", "velmarch-folder-question"},
    {"forward.fill", "skip-next"},
    {"gamecontroller.fill", "gamepad-variant"},
    {"gauge.with.dots.needle.67percent", "gauge"},
    {"gearshape", "cog-outline"},
    {"gearshape.fill", "cog-outline"},
    {"gift.fill", "gift"},
    {"globe", "web"},
    {"globe.americas.fill", "earth"},
    {"graduationcap.fill", "school"},
    {"hand.raised.fill", "hand-back-right"},
    {"hand.wave", "walk"},
    {"hands.sparkles.fill", "hands-pray"},
    {"headphones", "headphones-band"},
    {"heart.fill", "heart"},
    {"heart.slash.fill", "heart-broken"},
    {"hourglass", "timer-sand"},
    {"hourglass.bottomhalf.filled", "timer-sand-complete"},
    {"house.fill", "home"},
    {"infinity", "infinity"},
    {"internaldrive", "harddisk"},
    {"key.fill", "key"},
    {"keyboard", "keyboard-keys"},
    {"keyboard.fill", "keyboard-keys"},
    {"lamp.desk", "desk-lamp"},
    {"laptopcomputer", "laptop-outline"},
    {"leaf.fill", "leaf"},
    {"lightbulb.fill", "lightbulb"},
    {"list.bullet.rectangle", "format-list-bulleted-square"},
    {"location.fill", "velmarch-location"},
    {"lock", "lock"},
    {"lock.fill", "lock"},
    {"memorychip", "memory"},
    {"message.fill", "message"},
    {"moon", "moon-waning-crescent"},
    {"moon.fill", "moon-waning-crescent"},
    {"moon.stars.fill", "weather-night"},
    {"moonphase.waxing.gibbous", "moon-waxing-gibbous"},
    {"mountain.2.fill", "image-filter-hdr"},
    {"mouth.fill", "emoticon-kiss"},
    {"music.mic", "microphone-variant"},
    {"music.note", "music-note"},
    {"network", "lan"},
    {"newspaper", "newspaper-variant-outline"},
    {"note.text", "note-text-outline"},
    {"opticaldisc", "disc"},
    {"paintpalette.fill", "image-frame"},
    {"party.popper.fill", "party-popper"},
    {"pause.circle", "pause"},
    {"pause.fill", "pause"},
    {"peacesign", "peace"},
    {"person.2.fill", "account-multiple"},
    {"person.fill", "account"},
    {"phone.fill", "phone"},
    {"photo.artframe", "image-frame"},
    {"photo.fill", "image"},
    {"photo.on.rectangle", "image-multiple-outline"},
    {"pills.fill", "pill"},
    {"pin.fill", "velmarch-pin"},
    {"play.circle", "play-circle-outline"},
    {"play.fill", "play"},
    {"plus.circle", "plus-circle-outline"},
    {"plus.circle.fill", "plus-circle"},
    {"power", "power"},
    {"quote.opening", "format-quote-open"},
    {"radio.fill", "radio"},
    {"rectangle.and.hand.point.up.left", "trackpad-touch"},
    {"road.lanes", "road-variant"},
    {"sailboat.fill", "sail-boat"},
    {"smoke.fill", "smoking"},
    {"snowflake", "snowflake"},
    {"sparkles", "creation"},
    {"speaker.wave.2.fill", "music-note"},
    {"square", "square-outline"},
    {"square.grid.2x2", "view-grid-outline"},
    {"square.grid.2x2.fill", "view-grid-outline"},
    {"square.grid.3x3.fill", "apps"},
    {"square.stack.3d.up", "layers-outline"},
    {"square.stack.fill", "layers-outline"},
    {"star.fill", "star"},
    {"stopwatch", "stopwatch-ring"},
    {"sun.horizon", "weather-sunset"},
    {"sun.horizon.fill", "weather-sunset"},
    {"sun.max.fill", "weather-sunny"},
    {"sunrise", "weather-sunset-up"},
    {"sunrise.fill", "weather-sunset-up"},
    {"sunset.fill", "weather-sunset"},
    {"terminal.fill", "format-list-bulleted-square"},
    {"textformat.abc", "alphabetical"},
    {"thermometer.medium", "thermometer"},
    {"thermometer.snowflake", "snowflake-thermometer"},
    {"timer", "timer-outline"},
    {"tram.fill", "train"},
    {"tree.fill", "tree"},
    {"trophy.fill", "trophy"},
    {"tshirt.fill", "tshirt-crew"},
    {"tv.fill", "television"},
    {"water.waves", "waves"},
    {"waveform", "waveform"},
    {"wifi.slash", "close-octagon"},
    {"wind", "weather-windy"},
    {"wineglass.fill", "glass-wine"},
    {"xmark", "close"},
    {"xmark.octagon.fill", "close-octagon"},
};

// Built on the first call and unchanged afterwards. Lookups go by hash and do not depend on the
// array's order, but if a name were listed twice, the later row would replace the earlier one.
const QHash<QString, QString> &table()
{
    static const QHash<QString, QString> map = [] {
        QHash<QString, QString> result;
        // The row for "moon.fill" becomes the key "moon.fill" with the value
        // ":/symbols/moon-waning-crescent.svg".
        for (const Entry &entry : s_table)
            result.insert(QString::fromLatin1(entry.name),
                          QStringLiteral(":/symbols/%1.svg").arg(QLatin1String(entry.file)));
        return result;
    }();
    return map;
}

// Tinted renders are small and asked for on every frame.
QCache<QString, QImage> &renders()
{
    // The limit counts images, not bytes, because each is inserted at the default cost of 1.
    // Beyond 256 the least recently used ones are deleted.
    static QCache<QString, QImage> cache(256);
    return cache;
}

} // namespace

// Tells only that the name has a row, not that its SVG resource exists or can be read.
bool Symbols::contains(const QString &name)
{
    return table().contains(name);
}

QStringList Symbols::names()
{
    // A hash hands out its keys in no dependable order; sorting makes the list the same from run
    // to run.
    QStringList result = table().keys();
    result.sort();
    return result;
}

QString Symbols::resource(const QString &name)
{
    // A missing key yields a default-constructed string, which draw() recognises with isEmpty().
    return table().value(name);
}

void Symbols::draw(QPainter &painter, const QRectF &rect, const QString &name, const QColor &tint)
{
    const QString file = resource(name);
    if (file.isEmpty()) {
        // Kept for the whole run, because a widget repainting with a bad name would otherwise log
        // it on every frame.
        static QSet<QString> reported;
        if (!reported.contains(name)) {
            reported.insert(name);
            qWarning("Symbols: no symbol named \"%s\"", qPrintable(name));
        }
        return;
    }
    // The shorter side gives the largest square that fits. An empty rectangle gives zero or less
    // and stops here, before an image is made for it.
    const qreal side = qMin(rect.width(), rect.height());
    if (side <= 0)
        return;

    // Render at device pixels, tint with SourceIn, then place the image.
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    // Rounded up so that the render is not coarser than the space it fills: a side of 18 at a
    // ratio of 1.25 needs 22.5 pixels and gets 23.
    const int pixels = qMax(1, int(std::ceil(side * ratio)));
    // Everything that changes the pixels must be in the key. Opaque white "bell.fill" at 32 pixels
    // becomes "bell.fill|32|ffffffff", with the tint's alpha first. The chained arg() calls rely
    // on table names holding no percent signs.
    const QString key = QStringLiteral("%1|%2|%3").arg(name).arg(pixels).arg(tint.rgba(), 0, 16);
    // The cache owns the image, and a later insert may delete it, so the pointer must not be kept
    // beyond this call.
    QImage *image = renders().object(key);
    if (!image) {
        image = new QImage(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
        // A new QImage has undefined contents, and the tinting below depends on the alpha outside
        // the shape being zero.
        image->fill(Qt::transparent);
        QSvgRenderer renderer(file);
        QPainter p(image);
        p.setRenderHint(QPainter::Antialiasing);
        // A symbol that is not square is fitted into the square instead of being stretched to it.
        renderer.setAspectRatioMode(Qt::KeepAspectRatio);
        renderer.render(&p, QRectF(0, 0, pixels, pixels));
        // SourceIn replaces the SVG's own colours with the tint, scaled by the alpha already
        // there: a half-covered edge pixel under a half-transparent tint ends at a quarter.
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        p.fillRect(image->rect(), tint);
        // Painting ends before the image is altered and handed over, since the cache may delete it
        // and a painter must not outlive its device.
        p.end();
        image->setDevicePixelRatio(ratio);
        // Ownership passes to the cache. At cost 1 the new image fits within the limit, so it is
        // not deleted on insertion and can still be drawn below.
        renders().insert(key, image);
    }
    // The square is centred along the longer side: a 40 by 20 rectangle at (0, 0) gives a side of
    // 20 and a target starting at (10, 0).
    const QRectF target(rect.center().x() - side / 2, rect.center().y() - side / 2, side, side);
    // Saving and restoring keeps the render hint from leaking into the caller's later drawing.
    // Smoothing matters when the target covers a fraction of a pixel, such as 23 image pixels
    // drawn over 22.5.
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, *image);
    painter.restore();
}
