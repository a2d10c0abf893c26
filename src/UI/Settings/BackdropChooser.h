#pragma once

#include "Faces/Backdrops/Backdrop.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

// Runs at most one choice of a picture or video backdrop at a time: a file
// offered for reuse, else a file panel, then a check that the file opens as
// that kind. Only a file that passed the check is committed; an abandoned
// choice never writes anything.
class BackdropChooser final : public QObject
{
    Q_OBJECT

public:
    using Done = std::function<void(bool usable)>;
    using Picked = std::function<void(const std::optional<QString> &path)>;
    // Each returns a handle whose deletion abandons the work (and closes the panel).
    using Check = std::function<QObject *(Backdrop kind, const QString &path, Done done)>;
    using Pick = std::function<QObject *(Backdrop kind, Picked picked)>;
    using Commit = std::function<void(const QString &path)>;

    // The real checks: the media loader with a one-pixel limit, and a file panel.
    explicit BackdropChooser(QObject *parent = nullptr);
    BackdropChooser(Check check, Pick pick, QObject *parent = nullptr);
    ~BackdropChooser() override;

    static QString panelMessage(Backdrop kind);
    static QString problemFor(Backdrop kind, const QString &path);

    void choose(Backdrop kind, const std::optional<QString> &reusing, Commit commit);
    void cancel();

    bool isChoosing() const { return m_pending; }
    const std::optional<QString> &problem() const { return m_problem; }

signals:
    void problemChanged();

private:
    void pickFile(Backdrop kind, Commit commit, quint64 generation);
    void setProblem(std::optional<QString> problem);
    void setHandle(QObject *handle);

    Check m_check;
    Pick m_pick;
    QPointer<QObject> m_handle;
    quint64 m_generation = 0;
    bool m_pending = false;
    std::optional<QString> m_problem;
};
