#include "Platform/Linux/GeoClueLocator.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QTest>

#include <gtest/gtest.h>

// Without GeoClue the positioning source would wait out its whole timeout
// before failing; the locator says so at once instead.
TEST(GeoClueLocator, saysAtOnceThatTheServiceIsMissing)
{
    const QDBusConnection system = QDBusConnection::systemBus();
    const QString service = QStringLiteral("org.freedesktop.GeoClue2");
    if (system.isConnected()
        && (system.interface()->isServiceRegistered(service)
            || system.interface()->activatableServiceNames().value().contains(service)))
        GTEST_SKIP() << "GeoClue is on this machine's system bus";

    GeoClueLocator locator;
    std::optional<PlaceLocator::Answer> answer;
    locator.locate([&](PlaceLocator::Answer a) { answer = a; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return answer.has_value(); }, 5000));
    EXPECT_FALSE(answer->fix);
    EXPECT_EQ(answer->failure, PlaceLocator::Failure::NoService);
}
