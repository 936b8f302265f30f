// The sanitizers' options for the test binaries of an AddressSanitizer and UndefinedBehaviorSanitizer
// build (VELTRANE_SANITIZER=address,undefined; scripts/robustness.sh asan). The runtimes ask for
// them before main, so a test reports the same way run by hand, by CTest or by the test discovery;
// ASAN_OPTIONS, UBSAN_OPTIONS and LSAN_OPTIONS in the environment still add to them and win.
//
// Every report stops the test with a non-zero exit, leaks included. The suppression files beside
// this one name the reports that come from the framework's and the system libraries' own code,
// each with its reason; a report from our code is a fault to fix, never to suppress.

#ifndef VELTRANE_SANITIZER_SUPPRESSIONS
#error "VELTRANE_SANITIZER_SUPPRESSIONS must name the folder of the suppression files"
#endif

extern "C"
{
    const char* __asan_default_options();
    const char* __ubsan_default_options();
    const char* __lsan_default_options();

    // Uninitialised heap memory is filled with 0xbe up to 256 MiB, not only its first 4 KiB, so
    // a read of memory nobody wrote shows as garbage instead of passing by luck on a zero.
    __attribute__ ((used, visibility ("default"))) const char* __asan_default_options()
    {
        return "detect_leaks=1:halt_on_error=1:detect_stack_use_after_return=1:check_initialization_order=1"
               ":strict_init_order=1:max_malloc_fill_size=268435456";
    }

    __attribute__ ((used, visibility ("default"))) const char* __ubsan_default_options()
    {
        return "halt_on_error=1:print_stacktrace=1:report_error_type=1:suppressions=" VELTRANE_SANITIZER_SUPPRESSIONS "/ubsan.supp";
    }

    __attribute__ ((used, visibility ("default"))) const char* __lsan_default_options()
    {
        return "suppressions=" VELTRANE_SANITIZER_SUPPRESSIONS "/lsan.supp";
    }
}
