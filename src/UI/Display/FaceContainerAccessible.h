#pragma once

#include "Faces/Kit/PartsAccessible.h"

class FaceContainerView;

// What a screen reader sees of the desk display: the face on screen with
// its cards, stage and buttons, and the controls, each button pressed as a
// click on it would press it.
class FaceContainerAccessible final : public PartsAccessible
{
public:
    explicit FaceContainerAccessible(FaceContainerView *view);

    // Installs the factory that gives every desk display this interface;
    // further calls do nothing.
    static void install();

    std::vector<AccessiblePart> parts() const override;
    std::optional<quint64> partsRevision() const override;
    bool press(const QPointF &at) override;
    bool takesPresses() const override { return true; }

private:
    FaceContainerView *view() const;
};
