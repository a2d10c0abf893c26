#pragma once

#include <QByteArray>
#include <QUrl>

#include <functional>
#include <optional>

// What one request to the lyrics service gave. A transport failure gives
// all three absent.
struct LyricsFetchResult
{
    std::optional<int> status;
    std::optional<double> retryAfter;
    std::optional<QByteArray> body;
};

// One GET at a time to the lyrics service.
class LyricsFetch
{
public:
    using Done = std::function<void(const LyricsFetchResult &)>;

    virtual ~LyricsFetch() = default;
    // Replaces any request still running; done is called once, never after cancel().
    virtual void get(const QUrl &url, Done done) = 0;
    virtual void cancel() = 0;
    // Where the service is; empty for the built-in address.
    virtual QUrl base() const { return {}; }
};
