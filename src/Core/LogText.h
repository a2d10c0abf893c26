#pragma once

#include <QString>
#include <QStringView>

// Text from outside (message fields, file names) as it goes into a log line: in double
// quotes, with quotes, backslashes and every control or format character escaped, so a
// line break in it can never start a log line of its own.
QString logQuoted(QStringView text);
