/*
 * Defines seven of the processor's chain-stage methods with empty bodies: each returns at once and
 * leaves its buffer and all state unchanged.
 */
#include "PluginProcessor.h"

void VeltraneProcessor::processDynamics (juce::AudioBuffer<float>&, int) {}
void VeltraneProcessor::computeMotion() {}
void VeltraneProcessor::processFilter (juce::AudioBuffer<float>&, int) {}
void VeltraneProcessor::readZurovorezCoordinates() {}
void VeltraneProcessor::processDoubler (const juce::AudioBuffer<float>&, int) {}
void VeltraneProcessor::processHarmony (const juce::AudioBuffer<float>&, int) {}
void VeltraneProcessor::addHarmonyToWet (int) {}
