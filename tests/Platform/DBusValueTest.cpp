/*
 * Sends values over a private D-Bus daemon and checks that DBusValue reads them only when their
 * wire type matches exactly. One connection emits a signal, a second receives it, and the message
 * as delivered is handed to the reader, so compound values arrive marshalled as they would from
 * another program. The first test sweeps a table of types, each sent bare and inside a variant.
 * The second captures Qt's warnings to check how often a mismatch is reported. Both are skipped if
 * no bus daemon starts.
 */
#include "Platform/Linux/DBusValue.h"

#include "Support/PrivateBus.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QTest>

#include <gtest/gtest.h>

namespace {

struct IntPair
{
    int first = 0;
    int second = 0;
};

// Qt needs this pair of stream operators to register the type. The structure of two ints goes out
// with the signature (ii), which makes a list of pairs a(ii), an array that is neither a map nor a
// list of paths.
QDBusArgument &operator<<(QDBusArgument &argument, const IntPair &pair)
{
    argument.beginStructure();
    argument << pair.first << pair.second;
    argument.endStructure();
    return argument;
}

// Fields must be read in the order in which they were written, between the same structure marks.
const QDBusArgument &operator>>(const QDBusArgument &argument, IntPair &pair)
{
    argument.beginStructure();
    argument >> pair.first >> pair.second;
    argument.endStructure();
    return argument;
}

} // namespace

// The macro specialises a Qt template and so has to stand at global scope, which is why the
// unnamed namespace is closed before it and opened again after it.
Q_DECLARE_METATYPE(IntPair)

namespace {

// Takes every signal on the test's path, as the application's slots do.
class Receiver final : public QObject
{
    Q_OBJECT

public:
    QList<QDBusMessage> heard;

public slots:
    void take(const QDBusMessage &message) { heard.append(message); }
};

// Each value as it arrives from another connection: sent in a signal and
// read from the message the bus delivers.
class Delivered
{
public:
    // Two separately named connections make the signal travel through the daemon.
    explicit Delivered(const QString &address)
        : m_sender(QDBusConnection::connectToBus(address, QStringLiteral("value-sender")))
        , m_reader(QDBusConnection::connectToBus(address, QStringLiteral("value-reader")))
    {
        // The empty service name accepts any sender, so the sending connection needs no well-known
        // name. The receiver is the last member, yet it is already constructed when this body
        // runs.
        m_reader.connect(QString(),
                         QStringLiteral("/values"),
                         QStringLiteral("org.velmarch.Test"),
                         QStringLiteral("Value"),
                         &m_receiver,
                         SLOT(take(QDBusMessage)));
    }
    // Qt keeps connections by name, and connectToBus returns an existing one for a known name.
    // Dropping both names lets the next test connect to its own daemon instead of getting the
    // connection to this one.
    ~Delivered()
    {
        QDBusConnection::disconnectFromBus(QStringLiteral("value-sender"));
        QDBusConnection::disconnectFromBus(QStringLiteral("value-reader"));
    }

    std::optional<QDBusMessage> deliver(const QVariantList &arguments)
    {
        // Without this, the wait below would end at once on an earlier message and return that
        // one.
        m_receiver.heard.clear();
        QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/values"),
                                                         QStringLiteral("org.velmarch.Test"),
                                                         QStringLiteral("Value"));
        signal.setArguments(arguments);
        m_sender.send(signal);
        // The wait runs the event loop, which the receiving slot needs. After five seconds without
        // a message the result is empty, and callers assert on it before reading.
        if (!QTest::qWaitFor([&] { return !m_receiver.heard.isEmpty(); }, 5000))
            return std::nullopt;
        return m_receiver.heard.constFirst();
    }

private:
    QDBusConnection m_sender;
    QDBusConnection m_reader;
    Receiver m_receiver;
};

using Reader = std::function<bool(const QVariant &)>;

template<typename T>
Reader reads(const T &expected)
{
    // The expected value is captured by copy, because the table passes temporaries that are gone
    // by the time the check runs. An empty result from read never equals a value, so a refusal
    // fails this check.
    return [expected](const QVariant &value) {
        return DBusValue::read<T>(value, "a test peer", "a value") == expected;
    };
}

// Passes only if read returns nothing; a converted or default value counts as a failure.
template<typename T>
Reader refuses()
{
    return [](const QVariant &value) {
        return DBusValue::read<T>(value, "a test peer", "a value") == std::nullopt;
    };
}

} // namespace

// Only the exact D-Bus type is read: a peer's other type, even one that
// converts, gives nothing, and demarshalling never walks into it.
TEST(DBusValue, readsOnlyTheExactTypeAPeerSends)
{
    PrivateBus bus;
    if (bus.address().isEmpty())
        GTEST_SKIP() << "no dbus-daemon";
    // Both the pair and its list must be registered before the first send, or Qt cannot marshal
    // the a(ii) rows.
    qDBusRegisterMetaType<IntPair>();
    qDBusRegisterMetaType<QList<IntPair>>();
    Delivered delivered(bus.address());

    const QList<IntPair> pairs{{1, 2}, {3, 4}};
    const QVariantMap map{{"title", "Song"}, {"length", qlonglong(5)}};
    const QList<QDBusObjectPath> paths{QDBusObjectPath("/a"), QDBusObjectPath("/b")};
    struct Case
    {
        const char *name;
        QVariant sent;
        Reader check;
    };
    // Several refused rows hold values that QVariant could convert: 61500 as u fits a 64-bit
    // number, and the text "61500" parses as one, yet both differ from the type asked for. In the
    // last row one look inside yields another variant, not a bool, and the wrapped sending only
    // adds a layer.
    const Case cases[] = {
        {"a{sv} as a map", map, reads(map)},
        {"a(ii) as a map", QVariant::fromValue(pairs), refuses<QVariantMap>()},
        {"a(ii) as object paths", QVariant::fromValue(pairs), refuses<QList<QDBusObjectPath>>()},
        {"ao as object paths", QVariant::fromValue(paths), reads(paths)},
        {"as as object paths", QStringList{"/a"}, refuses<QList<QDBusObjectPath>>()},
        {"as as texts", QStringList{"a", "b"}, reads(QStringList{"a", "b"})},
        {"ai as texts", QVariant::fromValue(QList<int>{1, 2}), refuses<QStringList>()},
        {"a{sv} as texts", map, refuses<QStringList>()},
        {"s as text", QString("Playing"), reads(QString("Playing"))},
        {"i as text", 7, refuses<QString>()},
        {"s as a number", QString("61500"), refuses<qlonglong>()},
        {"x as a number", qlonglong(61500), reads(qlonglong(61500))},
        {"u as a 64-bit number", 61500u, refuses<quint64>()},
        {"s as a truth", QString("true"), refuses<bool>()},
        {"o as a path", QVariant::fromValue(QDBusObjectPath("/s")), reads(QDBusObjectPath("/s"))},
        {"s as a path", QString("/s"), refuses<QDBusObjectPath>()},
        {"a variant in a variant is looked into once",
         QVariant::fromValue(QDBusVariant(QVariant::fromValue(QDBusVariant(true)))),
         refuses<bool>()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Both the way a signal argument and the way a property's variant arrives.
        const std::optional<QDBusMessage> plain = delivered.deliver({c.sent});
        ASSERT_TRUE(plain);
        EXPECT_TRUE(c.check(plain->arguments().constFirst()));
        const std::optional<QDBusMessage> wrapped = delivered.deliver(
            {QVariant::fromValue(QDBusVariant(c.sent))});
        ASSERT_TRUE(wrapped);
        EXPECT_TRUE(c.check(wrapped->arguments().constFirst()));
    }
}

namespace {

// Global because a Qt message handler is a plain function pointer and cannot capture a local list.
QStringList s_warnings;

void keepWarning(QtMsgType type, const QMessageLogContext &, const QString &text)
{
    if (type == QtWarningMsg)
        s_warnings.append(text);
}

} // namespace

TEST(DBusValue, aWrongTypeIsToldOncePerPeerAndKind)
{
    PrivateBus bus;
    if (bus.address().isEmpty())
        GTEST_SKIP() << "no dbus-daemon";
    Delivered delivered(bus.address());
    // The message carries an object path and an int, so its signature is "oi".
    const std::optional<QDBusMessage> message = delivered.deliver(
        {QVariant::fromValue(QDBusObjectPath("/s")), 7});
    ASSERT_TRUE(message);

    s_warnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler(keepWarning);
    const bool right = DBusValue::has(*message, "oi", "a peer", "Changed");
    // Twelve calls should leave three warnings. The first three calls of a round differ in peer or
    // in what was sent, so each is reported in round one and silent in rounds two and three. The
    // invalid QVariant stands for an absent value and is not reported at all.
    for (int i = 0; i < 3; ++i) {
        DBusValue::has(*message, "oa(sa{sv})", "a peer", "Changed");
        DBusValue::read<QString>(message->arguments().at(1), "a peer", "Name");
        DBusValue::read<QString>(message->arguments().at(1), "another peer", "Name");
        DBusValue::read<QString>(QVariant(), "a peer", "Title");
    }
    qInstallMessageHandler(previous);

    EXPECT_TRUE(right);
    // The order matters too: the warnings are listed as the first round raises them.
    EXPECT_EQ(s_warnings,
              (QStringList{"a peer sent Changed as oi instead of oa(sa{sv}); ignored",
                           "a peer sent Name as i instead of s; ignored",
                           "another peer sent Name as i instead of s; ignored"}))
        << "a value left out is not a wrong type";
}

#include "DBusValueTest.moc"
