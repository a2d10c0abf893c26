#pragma once

#include "Faces/Kit/PartsAccessible.h"

class CurtainPanel;

// What a screen reader finds on a break curtain: the scene's ring, texts,
// jobs and owl, and the skip control, which a reader presses as a click on
// it would press it.
class CurtainAccessible final : public PartsAccessible
{
public:
    explicit CurtainAccessible(CurtainPanel *panel);

    // Installs the factory that gives every curtain panel this interface;
    // further calls do nothing.
    static void install();

    std::vector<AccessiblePart> parts() const override;
    bool press(const QPointF &at) override;
    bool takesPresses() const override { return true; }

private:
    CurtainPanel *panel() const;
};
