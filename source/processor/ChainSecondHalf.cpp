/*
 * Defines five later chain-stage methods with empty bodies, so each returns without touching the
 * buffer it is given.
 */
#include "PluginProcessor.h"

void VeltraneProcessor::processDelay (int) {}
void VeltraneProcessor::processSpace (int) {}
void VeltraneProcessor::processEqualiser (int) {}
void VeltraneProcessor::processMixAndMaster (juce::AudioBuffer<float>&, int) {}
void VeltraneProcessor::processOutput (juce::AudioBuffer<float>&, int) {}
