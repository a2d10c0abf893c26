/*
 * Builds a quoted, escaped copy of a text for the log, one UTF-16 unit at a time.
 */
#include "Core/LogText.h"

QString logQuoted(QStringView text)
{
    QString result;
    result.reserve(text.size() + 2);
    result += u'"';
    for (const QChar c : text) {
        const char16_t unit = c.unicode();
        // The backslash is escaped along with the quote, so a typed backslash and n stays distinct
        // from a real line break.
        if (unit == u'"' || unit == u'\\') {
            result += u'\\';
            result += c;
        } else if (unit == u'\n') {
            result += QLatin1String("\\n");
        } else if (unit == u'\r') {
            result += QLatin1String("\\r");
        } else if (unit == u'\t') {
            result += QLatin1String("\\t");
        } else if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format
                   || c.category() == QChar::Separator_Line
                   || c.category() == QChar::Separator_Paragraph) {
            result += QStringLiteral("\\u%1").arg(unsigned(unit), 4, 16, QLatin1Char('0'));
        } else {
            result += c;
        }
    }
    result += u'"';
    return result;
}
