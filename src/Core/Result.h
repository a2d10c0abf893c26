#pragma once

#include <QString>

#include <optional>
#include <utility>

// A value or the sentence that says why there is none.
template<typename T>
class Result final
{
public:
    Result(T value)
        : m_value(std::move(value))
    {}

    static Result failure(QString error)
    {
        Result result;
        result.m_error = std::move(error);
        return result;
    }

    bool ok() const { return m_value.has_value(); }
    explicit operator bool() const { return ok(); }
    const T &value() const { return *m_value; }
    T &value() { return *m_value; }
    const T &operator*() const { return *m_value; }
    const T *operator->() const { return &*m_value; }
    const QString &error() const { return m_error; }

private:
    Result() = default;

    std::optional<T> m_value;
    QString m_error;
};

// For operations that return nothing but may fail.
struct Done
{
    friend bool operator==(const Done &, const Done &) = default;
};
