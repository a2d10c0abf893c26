#pragma once

#include <QString>

#include <array>
#include <optional>

// How the owl feels. Stored and logged by raw value, which is the case name.
enum class MascotMood { Idle, Working, NeedsYou, Celebrating, Sleeping, Stretching };

inline constexpr std::array<MascotMood, 6> allMascotMoods{MascotMood::Idle,
                                                          MascotMood::Working,
                                                          MascotMood::NeedsYou,
                                                          MascotMood::Celebrating,
                                                          MascotMood::Sleeping,
                                                          MascotMood::Stretching};

// "idle", "working", "needsYou", …
QString rawValue(MascotMood mood);
std::optional<MascotMood> mascotMoodNamed(const QString &raw);

// The still picture: "owl-idle", …, but "owl-needs-you".
QString imageName(MascotMood mood);
// The animated picture: the still's name followed by "-loop".
QString loopName(MascotMood mood);
// "Velmarch's owl, needs you" and the like.
QString accessibilityLabel(MascotMood mood);
