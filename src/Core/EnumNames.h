#pragma once

#include <QList>
#include <QString>

#include <optional>
#include <span>

// One row of an enum's table of names: the value, the name it is stored or
// sent under, and, where people read it, its title.
template<typename E>
struct EnumName
{
    E value;
    const char *stored;
    const char *title = nullptr;
};

// The names of an enum, read from its one table. Stored names match exactly;
// a name or value the table lacks has none.
template<typename E>
class EnumNames
{
public:
    constexpr explicit EnumNames(std::span<const EnumName<E>> rows)
        : m_rows(rows)
    {}

    QString stored(E value) const
    {
        const EnumName<E> *row = find(value);
        return row ? QString::fromLatin1(row->stored) : QString();
    }

    QString title(E value) const
    {
        const EnumName<E> *row = find(value);
        return row && row->title ? QString::fromUtf8(row->title) : QString();
    }

    std::optional<E> fromStored(const QString &name) const
    {
        for (const EnumName<E> &row : m_rows) {
            if (name == QLatin1String(row.stored))
                return row.value;
        }
        return std::nullopt;
    }

    // Every value, in the table's order.
    QList<E> values() const
    {
        QList<E> list;
        for (const EnumName<E> &row : m_rows)
            list.append(row.value);
        return list;
    }

private:
    const EnumName<E> *find(E value) const
    {
        for (const EnumName<E> &row : m_rows) {
            if (row.value == value)
                return &row;
        }
        return nullptr;
    }

    std::span<const EnumName<E>> m_rows;
};
