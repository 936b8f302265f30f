// The same checks on the portable backend, which builds without SSE2 use.
#define VELTRANE_SIMD_SCALAR 1
#include "BiquadChecks.h"

TEST (BiquadPortable, CoefficientsAreNormalisedLikeTheFrameworks) { checkCoefficientsAreNormalisedLikeTheFrameworks(); }
TEST (BiquadPortable, StereoCascadesComputeExactlyWhatTheFrameworkComputes) { checkStereoCascadesComputeExactlyWhatTheFrameworkComputes(); }
TEST (BiquadPortable, MonoCascadeComputesExactlyWhatTheFrameworkComputes) { checkMonoCascadeComputesExactlyWhatTheFrameworkComputes(); }
TEST (BiquadPortable, SnapToZeroFlushesLikeTheFrameworkFilters) { checkSnapToZeroFlushesLikeTheFrameworkFilters(); }
