#pragma once

#include "Core/Look/RGB.h"

#include <QList>

#include <optional>

struct Job;

// The colour mood of the away screen, from the jobs that are not quiet.
enum class AwayTint { Calm, NeedsYou, Failed, Finished, Done };

AwayTint awayTint(const QList<Job> &jobs);

struct AwayTintColors
{
    RGB background;
    RGB text;
    friend bool operator==(const AwayTintColors &, const AwayTintColors &) = default;
};

// None for Calm.
std::optional<AwayTintColors> colors(AwayTint tint, bool night);
