/*
 * Walks the blocks of a GIF without decoding pixels and lists one delay per image descriptor. A
 * graphic control extension comes before its image, so its delay waits in `pending` until the next
 * descriptor takes it. Reader checks its reads against the end of the data, and a failed read ends
 * the walk with the frames found so far.
 */
#include "Core/Owl/GifFrameDelays.h"

namespace {

constexpr uchar s_extension = 0x21;
constexpr uchar s_image = 0x2c;
constexpr uchar s_graphicControl = 0xf9;
constexpr qsizetype s_headerBytes = 13; // signature, version and logical screen
constexpr qsizetype s_descriptorBytes = 9;

class Reader
{
public:
    explicit Reader(const QByteArray &data)
        : m_data(data)
    {}

    bool atEnd() const { return m_at >= m_data.size(); }
    std::optional<uchar> byte()
    {
        if (atEnd())
            return std::nullopt;
        return uchar(m_data[m_at++]);
    }
    // Returns null and stays where it is when fewer than `count` bytes remain.
    const uchar *take(qsizetype count)
    {
        if (count > m_data.size() - m_at)
            return nullptr;
        const auto *bytes = reinterpret_cast<const uchar *>(m_data.constData() + m_at);
        m_at += count;
        return bytes;
    }
    // The high bit says whether a table follows, the low three bits its size: 0x87 means 2 << 7 =
    // 256 colours, so 768 bytes are skipped. Without a table there is nothing to skip, which
    // counts as success.
    bool skipColourTable(uchar packed)
    {
        return !(packed & 0x80) || take(3 * (qsizetype(2) << (packed & 0x07)));
    }
    // Data sub-blocks up to the empty one; the first block is handed back.
    std::optional<QByteArray> subBlocks()
    {
        QByteArray first;
        for (bool isFirst = true;; isFirst = false) {
            const std::optional<uchar> size = byte();
            if (!size)
                return std::nullopt;
            if (*size == 0)
                return first;
            const uchar *block = take(*size);
            if (!block)
                return std::nullopt;
            if (isFirst)
                first = QByteArray(reinterpret_cast<const char *>(block), *size);
        }
    }

private:
    // Held by reference, so the array must outlive the reader.
    const QByteArray &m_data;
    qsizetype m_at = 0;
};

} // namespace

std::optional<QList<std::optional<double>>> gifFrameDelays(const QByteArray &data)
{
    if (!data.startsWith("GIF87a") && !data.startsWith("GIF89a"))
        return std::nullopt;
    Reader reader(data);
    const uchar *header = reader.take(s_headerBytes);
    if (!header || !reader.skipColourTable(header[10]))
        return std::nullopt;

    QList<std::optional<double>> delays;
    std::optional<double> pending;
    while (const std::optional<uchar> introducer = reader.byte()) {
        if (*introducer == s_extension) {
            const std::optional<uchar> label = reader.byte();
            if (!label)
                break;
            const std::optional<QByteArray> first = reader.subBlocks();
            if (!first)
                break;
            // The delay is little-endian, in hundredths, after the flags byte: 0x0A 0x00 gives 0.1
            // s.
            if (*label == s_graphicControl && first->size() >= 4)
                pending = (uchar(first->at(1)) | uchar(first->at(2)) << 8) / 100.0;
        } else if (*introducer == s_image) {
            const uchar *descriptor = reader.take(s_descriptorBytes);
            if (!descriptor)
                break;
            // Recorded before the image data is read, so a file cut off inside it keeps this
            // frame. The reset stops the delay from leaking into a following frame that has none.
            delays.append(pending);
            pending.reset();
            // The single byte between colour table and sub-blocks is the LZW minimum code size.
            if (!reader.skipColourTable(descriptor[8]) || !reader.byte() || !reader.subBlocks())
                break;
        } else {
            break; // the trailer, or bytes that are no block
        }
    }
    return delays;
}
