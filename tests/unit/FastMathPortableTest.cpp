// The same checks on the portable backend, which builds without SSE2 use.
#define VELTRANE_SIMD_SCALAR 1
#include "FastMathChecks.h"

TEST (FastMathPortable, SineIsAccurateOverTheOscillatorPhaseRange) { checkSineIsAccurateOverTheOscillatorPhaseRange(); }
TEST (FastMathPortable, TanhIsAccurateEverywhere) { checkTanhIsAccurateEverywhere(); }
TEST (FastMathPortable, PowIsAccurateForTheCompressorGainLaws) { checkPowIsAccurateForTheCompressorGainLaws(); }
TEST (FastMathPortable, Log2AndExp2AreAccurate) { checkLog2AndExp2AreAccurate(); }
