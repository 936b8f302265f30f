#pragma once

#include <array>

namespace veltrane
{
/** Note-division lengths in beats (quarter notes), in the order of the `delay.division` choices
    ("1/32", "1/16", "1/8", "1/8T", "1/8D", "1/4", "1/4T", "1/4D", "1/2", "1/1"). The motion sync
    and the delay sync share this table so they always agree on one division. */
inline constexpr std::array<float, 10> divFactors { 0.125f, 0.25f, 0.5f, 1.0f / 3.0f, 0.75f, 1.0f, 2.0f / 3.0f, 1.5f, 2.0f, 4.0f };
} // namespace veltrane
