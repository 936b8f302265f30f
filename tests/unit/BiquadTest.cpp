/*
 * Runs the four shared biquad checks on the default backend; the portable-backend tests run the
 * same checks with the scalar path forced on.
 */
#include "BiquadChecks.h"

TEST (Biquad, CoefficientsAreNormalisedLikeTheFrameworks) { checkCoefficientsAreNormalisedLikeTheFrameworks(); }
TEST (Biquad, StereoCascadesComputeExactlyWhatTheFrameworkComputes) { checkStereoCascadesComputeExactlyWhatTheFrameworkComputes(); }
TEST (Biquad, MonoCascadeComputesExactlyWhatTheFrameworkComputes) { checkMonoCascadeComputesExactlyWhatTheFrameworkComputes(); }
TEST (Biquad, SnapToZeroFlushesLikeTheFrameworkFilters) { checkSnapToZeroFlushesLikeTheFrameworkFilters(); }
