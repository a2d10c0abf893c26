/*
 * Looks names up in a two-row table in both directions, where a miss gives an empty string or no
 * value.
 */
#include "Core/EnumNames.h"

#include "Support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

enum class Tint { Red, Green, Unlisted };

// Green's row has no title and Unlisted has no row, so both kinds of gap can be looked up.
constexpr EnumName<Tint> s_rows[] = {{Tint::Red, "red", "Red Tint"}, {Tint::Green, "green"}};
constexpr EnumNames<Tint> s_names{s_rows};

} // namespace

TEST(EnumNames, namesComeFromTheOneTable)
{
    EXPECT_EQ(s_names.stored(Tint::Green), "green");
    EXPECT_EQ(s_names.fromStored("green"), Tint::Green);
    EXPECT_EQ(s_names.title(Tint::Red), "Red Tint");
    EXPECT_EQ(s_names.values(), (QList<Tint>{Tint::Red, Tint::Green}));

    EXPECT_EQ(s_names.fromStored("Green"), std::nullopt) << "stored names match exactly";
    EXPECT_EQ(s_names.fromStored(""), std::nullopt);
    EXPECT_EQ(s_names.title(Tint::Green), QString()) << "a row without a title";
    EXPECT_EQ(s_names.stored(Tint::Unlisted), QString());
}
