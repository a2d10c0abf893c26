#pragma once

#include <QWidget>

class Defaults;
class QPlainTextEdit;

// The note face's page: the message, stored exactly as typed at every edit.
class NoteSettings final : public QWidget
{
    Q_OBJECT

public:
    static constexpr int MaximumLines = 4;

    NoteSettings(Defaults &defaults, QWidget *parent = nullptr);

    QPlainTextEdit *message() const { return m_message; }

private:
    void fitHeight();

    QPlainTextEdit *m_message = nullptr;
};
