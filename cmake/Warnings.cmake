# Warnings are errors for our own sources only: JUCE's headers raise some under g++ 12.
set(VELTRANE_WARNING_FLAGS -Wall -Wextra -Wshadow -Wnon-virtual-dtor -Woverloaded-virtual
    -Wconversion -Wno-sign-conversion -Wunused -Wdouble-promotion)
option(VELTRANE_WERROR "Treat warnings in our sources as errors" ON)
if(VELTRANE_WERROR)
    list(APPEND VELTRANE_WARNING_FLAGS -Werror)
endif()

# JUCE 8 added -Wfloat-equal to its recommended set. Our DSP and tests compare floats exactly on
# purpose (change detection, exact unity gain, bit-identical round trips), and the warnings must
# be the same whichever JUCE the system ships.
target_compile_options(juce_recommended_warning_flags INTERFACE
    $<$<OR:$<CXX_COMPILER_ID:GNU>,$<CXX_COMPILER_ID:Clang>>:-Wno-float-equal>)
