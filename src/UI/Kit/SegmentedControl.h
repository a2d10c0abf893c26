#pragma once

#include <QVariant>
#include <QWidget>

class QAbstractButton;
class QButtonGroup;

// A row of exclusive choices drawn as one capsule, the chosen one raised on
// it: for a few short choices that all show at once.
class SegmentedControl final : public QWidget
{
    Q_OBJECT

public:
    explicit SegmentedControl(QWidget *parent = nullptr);

    QAbstractButton *addSegment(const QString &text, const QVariant &data);
    int count() const;
    QAbstractButton *segment(int index) const;
    int findData(const QVariant &data) const;
    int currentIndex() const;
    QVariant currentData() const;
    // -1 chooses none; sends nothing.
    void setCurrentIndex(int index);

signals:
    // The user chose another segment.
    void activated(int index);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QButtonGroup *m_group;
    QList<QVariant> m_data;
    bool m_choosing = false; // by setCurrentIndex, which sends nothing
};
