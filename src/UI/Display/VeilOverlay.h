#pragma once

#include <QWidget>

// Plain black over everything at some opacity; lets every click through.
class VeilOverlay final : public QWidget
{
    Q_OBJECT

public:
    explicit VeilOverlay(QWidget *parent = nullptr);

    void setOpacity(double opacity);
    double opacity() const { return m_opacity; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double m_opacity = 0;
};
