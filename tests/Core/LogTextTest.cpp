/*
 * Checks that `logQuoted` puts text in double quotes and escapes whatever could break or disguise
 * a log line, while letters of other scripts stay readable.
 */
#include "Core/LogText.h"

#include "Support/QtPrinters.h"

#include <gtest/gtest.h>

TEST(LogText, outsideTextCannotForgeALogLine)
{
    struct Case
    {
        const char *name;
        QString text;
        QString logged;
    };
    // Unescaped, the line break in the second case would start what looks like a separate update
    // entry. Escaping the backslash itself keeps a typed `\n` distinct from an escaped line break.
    const Case cases[] = {
        {"plain id", QStringLiteral("cmd:12:345"), QStringLiteral("\"cmd:12:345\"")},
        {"line break",
         QStringLiteral("cmd:x\nupdate cmd:y done"),
         QStringLiteral("\"cmd:x\\nupdate cmd:y done\"")},
        {"carriage return and tab", QStringLiteral("a\rb\tc"), QStringLiteral("\"a\\rb\\tc\"")},
        {"escape sequence", QStringLiteral("a\x1b[2Jb"), QStringLiteral("\"a\\u001b[2Jb\"")},
        {"quote and backslash", QStringLiteral("a\"b\\c"), QStringLiteral("\"a\\\"b\\\\c\"")},
        {"line separator", QStringLiteral("a\u2028b"), QStringLiteral("\"a\\u2028b\"")},
        {"other scripts stay",
         QStringLiteral("caf\u00e9 \u6771"),
         QStringLiteral("\"caf\u00e9 \u6771\"")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(logQuoted(c.text), c.logged);
    }
}
