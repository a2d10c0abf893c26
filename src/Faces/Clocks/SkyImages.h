#pragma once

class QImage;

// The pictures of the sun, the moon and the earth, when the application
// ships them; each is read once, on first use. Absent pictures are drawn as
// plain discs by the looks.
struct SkyImages
{
    static const QImage *sun();
    static const QImage *moon();
    static const QImage *earth();
};
