/*
 * Maps each tint to a fixed pair, background first and then text: by night a dark background with
 * lighter text, by day a stronger background with plain black or white text.
 */
#include "Core/Jobs/AwayTint.h"

std::optional<AwayTintColors> colors(AwayTint tint, bool night)
{
    switch (tint) {
    case AwayTint::Calm:
        return std::nullopt;
    case AwayTint::NeedsYou:
        return night ? AwayTintColors{{0.28, 0.17, 0}, {0.85, 0.6, 0.18}}
                     : AwayTintColors{{1.0, 0.7, 0}, {0, 0, 0}};
    case AwayTint::Failed:
        return night ? AwayTintColors{{0.4, 0.05, 0.06}, {0.95, 0.45, 0.42}}
                     : AwayTintColors{{0.75, 0.13, 0.15}, {1, 1, 1}};
    case AwayTint::Finished:
        return night ? AwayTintColors{{0.04, 0.16, 0.42}, {0.55, 0.72, 1.0}}
                     : AwayTintColors{{0.05, 0.35, 0.8}, {1, 1, 1}};
    case AwayTint::Done:
        return night ? AwayTintColors{{0.04, 0.24, 0.1}, {0.35, 0.7, 0.45}}
                     : AwayTintColors{{0.2, 0.78, 0.35}, {0, 0, 0}};
    }
    // Reached only by a value outside the enumerators, which then counts as Calm.
    return std::nullopt;
}
