/*
 * Checks that a freshly built processor has exactly 102 parameters.
 */
#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

TEST (ParameterTable, Placeholder)
{
    VeltraneProcessor processor;
    EXPECT_EQ (processor.getParameters().size(), 102);
}
