# Warnings are errors for our own sources only: JUCE's headers raise some under g++ 12.
set(VELTRANE_WARNING_FLAGS -Wall -Wextra -Wshadow -Wnon-virtual-dtor -Woverloaded-virtual
    -Wconversion -Wno-sign-conversion -Wunused -Wdouble-promotion)
option(VELTRANE_WERROR "Treat warnings in our sources as errors" ON)
if(VELTRANE_WERROR)
    list(APPEND VELTRANE_WARNING_FLAGS -Werror)
endif()
