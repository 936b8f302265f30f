/*
 * Runs the shared fast-math accuracy checks for sine, tanh, pow, log2 and exp2 without forcing
 * VELTRANE_SIMD_SCALAR.
 */
#include "FastMathChecks.h"

TEST (FastMath, SineIsAccurateOverTheOscillatorPhaseRange) { checkSineIsAccurateOverTheOscillatorPhaseRange(); }
TEST (FastMath, TanhIsAccurateEverywhere) { checkTanhIsAccurateEverywhere(); }
TEST (FastMath, PowIsAccurateForTheCompressorGainLaws) { checkPowIsAccurateForTheCompressorGainLaws(); }
TEST (FastMath, Log2AndExp2AreAccurate) { checkLog2AndExp2AreAccurate(); }
