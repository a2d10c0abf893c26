/*
 * Holds a reduced motion setting and signals only real changes, after the new value is stored.
 */
#pragma once

#include "Platform/MotionPreference.h"

class FakeMotionPreference final : public MotionPreference
{
    Q_OBJECT

public:
    bool reduced() const override { return m_reduced; }

    void setReduced(bool reduced)
    {
        if (m_reduced == reduced)
            return;
        m_reduced = reduced;
        emit reducedChanged(reduced);
    }

private:
    bool m_reduced = false;
};
