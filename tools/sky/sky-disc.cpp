// Renders a globe map (equirectangular, longitude -180..180 left to right)
// as the disc seen from far away, the way the clock looks show the sky.
//   sky-disc MAP OUT SIDE LATITUDE LONGITUDE LIMB QUALITY [--fill-gaps]
// LIMB darkens the rim per channel, "R,G,B" (0 = none; the sun's rim darkens
// more in blue, so it reddens). With --fill-gaps, black gaps in the map
// (missing data) are filled from their row's nearest pixels. Outside the disc is black.
#include <QColor>
#include <QGuiApplication>
#include <QImage>
#include <QTextStream>

#include <cmath>

static QColor sample(const QImage &map, double u, double v)
{
    const double x = u * map.width() - 0.5,
                 y = std::clamp(v * map.height() - 0.5, 0.0, map.height() - 1.0);
    const int x0 = int(std::floor(x)), y0 = int(std::floor(y));
    const double fx = x - x0, fy = y - y0;
    double c[3] = {0, 0, 0};
    for (int dy = 0; dy < 2; ++dy)
        for (int dx = 0; dx < 2; ++dx) {
            const int px = ((x0 + dx) % map.width() + map.width()) % map.width();
            const int py = std::min(y0 + dy, map.height() - 1);
            const double w = (dx ? fx : 1 - fx) * (dy ? fy : 1 - fy);
            const QRgb rgb = map.pixel(px, py);
            c[0] += w * qRed(rgb);
            c[1] += w * qGreen(rgb);
            c[2] += w * qBlue(rgb);
        }
    return QColor(int(c[0] + 0.5), int(c[1] + 0.5), int(c[2] + 0.5));
}

static bool isGap(QRgb rgb)
{
    return qRed(rgb) + qGreen(rgb) + qBlue(rgb) < 3 * 20;
}

static void fillGaps(QImage &map)
{
    constexpr int Reach = 24;
    for (int y = 0; y < map.height(); ++y) {
        const QImage row = map.copy(0, y, map.width(), 1);
        for (int x = 0; x < map.width(); ++x) {
            if (!isGap(row.pixel(x, 0)))
                continue;
            for (int d = 1; d <= Reach; ++d) {
                const QRgb left = row.pixel((x - d + map.width()) % map.width(), 0);
                const QRgb right = row.pixel((x + d) % map.width(), 0);
                if (!isGap(left) || !isGap(right)) {
                    map.setPixel(x, y, isGap(left) ? right : left);
                    break;
                }
            }
        }
    }
}

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 8 && !(args.size() == 9 && args[8] == u"--fill-gaps")) {
        QTextStream(stderr)
            << "usage: sky-disc MAP OUT SIDE LATITUDE LONGITUDE LIMB QUALITY [--fill-gaps]\n";
        return 2;
    }
    QImage map = QImage(args[1]).convertToFormat(QImage::Format_RGB32);
    if (map.isNull()) {
        QTextStream(stderr) << "cannot read " << args[1] << "\n";
        return 1;
    }
    if (args.size() == 9)
        fillGaps(map);
    const int side = args[3].toInt();
    const double rad = M_PI / 180;
    const double lat0 = args[4].toDouble() * rad, lon0 = args[5].toDouble() * rad;
    const QStringList limbs = args[6].split(u',');
    if (limbs.size() != 3) {
        QTextStream(stderr) << "LIMB is R,G,B\n";
        return 2;
    }
    const double limb[3] = {limbs[0].toDouble(), limbs[1].toDouble(), limbs[2].toDouble()};
    QImage out(side, side, QImage::Format_RGB32);
    // Two by two samples per pixel keep the rim smooth.
    for (int py = 0; py < side; ++py)
        for (int px = 0; px < side; ++px) {
            double acc[3] = {0, 0, 0};
            for (int s = 0; s < 4; ++s) {
                const double x = ((px + 0.25 + 0.5 * (s % 2)) / side) * 2 - 1;
                const double y = 1 - ((py + 0.25 + 0.5 * (s / 2)) / side) * 2;
                const double rho2 = x * x + y * y;
                if (rho2 > 1)
                    continue;
                // Inverse orthographic projection.
                const double z = std::sqrt(1 - rho2);
                const double lat = std::asin(z * std::sin(lat0) + y * std::cos(lat0));
                const double lon = lon0 + std::atan2(x, z * std::cos(lat0) - y * std::sin(lat0));
                const QColor c = sample(map,
                                        std::fmod(lon / (2 * M_PI) + 0.5 + 2, 1.0),
                                        0.5 - lat / M_PI);
                acc[0] += c.redF() * (1 - limb[0] * (1 - z));
                acc[1] += c.greenF() * (1 - limb[1] * (1 - z));
                acc[2] += c.blueF() * (1 - limb[2] * (1 - z));
            }
            out.setPixel(px,
                         py,
                         qRgb(int(acc[0] / 4 * 255 + 0.5),
                              int(acc[1] / 4 * 255 + 0.5),
                              int(acc[2] / 4 * 255 + 0.5)));
        }
    if (!out.save(args[2], "JPG", args[7].toInt())) {
        QTextStream(stderr) << "cannot write " << args[2] << "\n";
        return 1;
    }
    return 0;
}
