#pragma once

#include <QString>

#include <array>
#include <optional>

// The seven interface sounds. Stored names equal the enumerator names, and
// the order is the order of the sound settings page.
enum class FoleySound { done, needsYou, failed, tick, swipe, eyeBreak, clear };

inline constexpr std::array<FoleySound, 7> allFoleySounds{FoleySound::done,
                                                          FoleySound::needsYou,
                                                          FoleySound::failed,
                                                          FoleySound::tick,
                                                          FoleySound::swipe,
                                                          FoleySound::eyeBreak,
                                                          FoleySound::clear};

QString rawValue(FoleySound sound);
std::optional<FoleySound> foleySound(const QString &rawValue);

// The default of the sound's own switch.
bool onByDefault(FoleySound sound);
// Applied at play time as a voice volume factor, never baked into the samples.
double gain(FoleySound sound);
double lengthSeconds(FoleySound sound);
