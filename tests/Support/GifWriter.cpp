/*
 * Turns frames into an endlessly looping GIF in memory. A first pass maps pixels to indices in one
 * palette shared by the frames; a second writes the header, the palette and each image, its
 * indices going through compressed() and appendSubBlocks(). The first frame sets the canvas, and
 * later ones are cropped or padded with transparency to fit. The result is empty without frames or
 * with more than 255 opaque colours.
 */
#include "Support/GifWriter.h"

#include <QHash>

namespace {

constexpr int s_codeBits = 8; // every index fits one byte, so codes start at 9 bits
constexpr int s_clearCode = 1 << s_codeBits;
constexpr int s_endCode = s_clearCode + 1;
// Each literal after a clear adds a table entry in the reader; clearing this
// often keeps every code at 9 bits without building the table here.
constexpr int s_literalsPerClear = 250;

// Low byte first, as GIF requires: 320 becomes 0x40 0x01.
void appendShort(QByteArray &out, int value)
{
    out.append(char(value & 0xff));
    out.append(char((value >> 8) & 0xff));
}

class CodeWriter
{
public:
    void write(int code)
    {
        // At most 7 bits wait from the last call, so 16 is the most ever held. A first code of 256
        // emits 0x00 and leaves one set bit; a following 5 then emits 0x0b and leaves two bits.
        m_bits |= quint32(code) << m_count;
        m_count += s_codeBits + 1;
        while (m_count >= 8) {
            m_bytes.append(char(m_bits & 0xff));
            m_bits >>= 8;
            m_count -= 8;
        }
    }
    QByteArray finish()
    {
        if (m_count > 0)
            m_bytes.append(char(m_bits & 0xff));
        return m_bytes;
    }

private:
    QByteArray m_bytes;
    quint32 m_bits = 0;
    int m_count = 0;
};

QByteArray compressed(const QByteArray &indices)
{
    CodeWriter codes;
    for (qsizetype i = 0; i < indices.size(); ++i) {
        if (i % s_literalsPerClear == 0)
            codes.write(s_clearCode);
        // Without uchar, an index above 127 could turn negative where char is signed.
        codes.write(uchar(indices[i]));
    }
    codes.write(s_endCode);
    return codes.finish();
}

void appendSubBlocks(QByteArray &out, const QByteArray &data)
{
    // A block's length is a single byte, so 600 bytes go out as 255, 255 and 90; the zero length
    // after them ends the data.
    for (qsizetype at = 0; at < data.size(); at += 255) {
        const QByteArray block = data.mid(at, 255);
        out.append(char(block.size()));
        out.append(block);
    }
    out.append('\0');
}

} // namespace

QByteArray gifData(const QList<GifFrame> &frames)
{
    if (frames.isEmpty())
        return {};
    const QSize canvas = frames.first().image.size();

    // Entry 0 is kept for transparent pixels and stays out of indexOf, so opaque black gets an
    // index of its own.
    QList<QRgb> palette{0};
    QHash<QRgb, int> indexOf;
    QList<QByteArray> indices;
    for (const GifFrame &frame : frames) {
        const QImage image = frame.image.convertToFormat(QImage::Format_ARGB32)
                                 .copy(QRect(QPoint(), canvas));
        QByteArray line;
        line.reserve(qsizetype(canvas.width()) * canvas.height());
        for (int y = 0; y < canvas.height(); ++y)
            for (int x = 0; x < canvas.width(); ++x) {
                const QRgb pixel = image.pixel(x, y);
                // GIF pixels are either opaque or clear: alpha 127 becomes clear, 128 becomes
                // opaque.
                if (qAlpha(pixel) < 128) {
                    line.append('\0');
                    continue;
                }
                const QRgb opaque = pixel | 0xff000000;
                auto found = indexOf.constFind(opaque);
                if (found == indexOf.cend()) {
                    if (palette.size() == 256)
                        return {};
                    found = indexOf.insert(opaque, int(palette.size()));
                    palette.append(opaque);
                }
                line.append(char(*found));
            }
        indices.append(line);
    }
    // The header promises 256 entries, so unused ones are padded.
    palette.resize(256);

    QByteArray out("GIF89a");
    appendShort(out, canvas.width());
    appendShort(out, canvas.height());
    out.append(char(0xf7)); // a global table of 256 colours, 8 bits each
    out.append('\0');       // background: the transparent index
    out.append('\0');
    for (const QRgb colour : palette) {
        out.append(char(qRed(colour)));
        out.append(char(qGreen(colour)));
        out.append(char(qBlue(colour)));
    }
    // Loop forever.
    out.append("\x21\xff\x0bNETSCAPE2.0\x03\x01", 16);
    appendShort(out, 0);
    out.append('\0');

    for (qsizetype i = 0; i < frames.size(); ++i) {
        // Without a delay the whole control block is left out, including the transparent index it
        // carries.
        if (const std::optional<int> delay = frames[i].delayHundredths) {
            out.append("\x21\xf9\x04", 3);
            out.append(char(0x09)); // restore to background, transparent index given
            appendShort(out, *delay);
            out.append('\0');
            out.append('\0');
        }
        out.append(char(0x2c));
        appendShort(out, 0);
        appendShort(out, 0);
        appendShort(out, canvas.width());
        appendShort(out, canvas.height());
        out.append('\0');
        // Readers start one bit wider than this value, which matches the 9 bits CodeWriter uses.
        out.append(char(s_codeBits));
        appendSubBlocks(out, compressed(indices[i]));
    }
    out.append(char(0x3b));
    return out;
}
