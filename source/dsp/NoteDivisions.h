#pragma once
#include <array>
namespace veltrane
{
// Note-division lengths in quarter-note beats, in the order of the division choice items.
inline constexpr std::array<float, 10> divFactors { 0.125f, 0.25f, 0.5f, 1.0f / 3.0f, 0.75f, 1.0f, 2.0f / 3.0f, 1.5f, 2.0f, 4.0f };
} // namespace veltrane
