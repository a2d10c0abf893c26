#include "Core/BoundedReply.h"

#include "Support/EndlessServer.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTest>

#include <gtest/gtest.h>

#include <thread>

TEST(BoundedReply, anEndlessAnswerIsStoppedAtTheCapWhileTheMainThreadIsBusy)
{
    constexpr qint64 cap = 1024 * 1024;
    EndlessServer server;
    QNetworkAccessManager network;
    QNetworkReply *reply = network.get(QNetworkRequest(server.url()));
    BoundedReply *body = BoundedReply::watch(reply, cap);
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.sent() > 0; }, 5000));

    // A loaded display keeps the main thread away: meanwhile Qt's network thread must not
    // pile up what nobody reads.
    const qint64 before = EndlessServer::residentBytes();
    std::this_thread::sleep_for(std::chrono::seconds(2));
    const qint64 grown = EndlessServer::residentBytes() - before;
    ASSERT_TRUE(QTest::qWaitFor([&] { return reply->isFinished(); }, 5000));

    EXPECT_TRUE(body->isTooLarge());
    EXPECT_FALSE(body->body());
    EXPECT_LT(grown, 2 * cap + 8 * 1024 * 1024) << "sent " << server.sent();
    delete reply;
}
