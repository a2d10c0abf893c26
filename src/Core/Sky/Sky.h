#pragma once

// The sky of a place at a moment, shown as a badge beside a city's time.
enum class Sky { Day, Twilight, Night };

// From the place's local hour: 7 to 17 day; 5, 6, 18 and 19 twilight.
Sky skyAtHour(int hour);
