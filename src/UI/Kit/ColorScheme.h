#pragma once

// The desktop's light or dark appearance; dark when the desktop does not say.
enum class ColorScheme { Light, Dark };
