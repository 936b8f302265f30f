// Every replaceable form of operator new and delete, counted by the real-time guard and served
// by the C library's allocator directly (so that one `new` is one counted call, not two).

#include "RealtimeGuard.h"

#include <cstddef>
#include <new>

namespace
{
// Notes the call before allocating, so a failed attempt is counted too. It then asks
// rt_guard_real_malloc directly, bypassing the replaced malloc so the allocation is not counted a
// second time. A size of 0 becomes 1 so each call still returns its own non-null block.
void* allocate (std::size_t size, const char* function)
{
    rt_guard_note (RT_GUARD_ALLOCATION, function);
    if (size == 0)
        size = 1;

    for (;;)
    {
        if (auto* pointer = rt_guard_real_malloc (size))
            return pointer;
        // The handler is fetched again on each pass because a handler may replace or clear itself;
        // when none is set, the failure ends in std::bad_alloc.
        if (auto handler = std::get_new_handler())
            handler();
        else
            throw std::bad_alloc();
    }
}

void* allocateAligned (std::size_t size, std::align_val_t alignment, const char* function)
{
    rt_guard_note (RT_GUARD_ALLOCATION, function);
    if (size == 0)
        size = 1;

    for (;;)
    {
        // The alignment goes through as a size_t; rt_guard_real_aligned raises any alignment below
        // the pointer size to that size before calling posix_memalign.
        if (auto* pointer = rt_guard_real_aligned (static_cast<std::size_t> (alignment), size))
            return pointer;
        if (auto handler = std::get_new_handler())
            handler();
        else
            throw std::bad_alloc();
    }
}

void release (void* pointer, const char* function) noexcept
{
    // Deleting a null pointer does no work, so it goes to the separate null-release counter and
    // never reaches free or the event list.
    if (pointer == nullptr)
    {
        rt_guard_note_null_release();
        return;
    }

    rt_guard_note (RT_GUARD_ALLOCATION, function);
    // Blocks from posix_memalign are also released with free, so aligned and unaligned deletes
    // share this path; rt_guard_real_free skips start-up arena blocks.
    rt_guard_real_free (pointer);
}

// Gives the nothrow forms their contract: std::bad_alloc, or anything a new handler throws,
// becomes nullptr.
template <typename Allocation>
void* withoutThrowing (Allocation&& allocation) noexcept
{
    try
    {
        return allocation();
    }
    catch (...)
    {
        return nullptr;
    }
}
} // namespace

// Each form passes its own name, so an event shows exactly which operator was called.
void* operator new (std::size_t size) { return allocate (size, "operator new"); }
void* operator new[] (std::size_t size) { return allocate (size, "operator new[]"); }

void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    return withoutThrowing ([size]
                            { return allocate (size, "operator new (nothrow)"); });
}

void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    return withoutThrowing ([size]
                            { return allocate (size, "operator new[] (nothrow)"); });
}

void* operator new (std::size_t size, std::align_val_t alignment) { return allocateAligned (size, alignment, "operator new (aligned)"); }
void* operator new[] (std::size_t size, std::align_val_t alignment) { return allocateAligned (size, alignment, "operator new[] (aligned)"); }

void* operator new (std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return withoutThrowing ([=]
                            { return allocateAligned (size, alignment, "operator new (aligned, nothrow)"); });
}

void* operator new[] (std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return withoutThrowing ([=]
                            { return allocateAligned (size, alignment, "operator new[] (aligned, nothrow)"); });
}

void operator delete (void* pointer) noexcept { release (pointer, "operator delete"); }
void operator delete[] (void* pointer) noexcept { release (pointer, "operator delete[]"); }
// The size and alignment arguments are not needed to release a block and are dropped.
void operator delete (void* pointer, std::size_t) noexcept { release (pointer, "operator delete (sized)"); }
void operator delete[] (void* pointer, std::size_t) noexcept { release (pointer, "operator delete[] (sized)"); }
void operator delete (void* pointer, const std::nothrow_t&) noexcept { release (pointer, "operator delete (nothrow)"); }
void operator delete[] (void* pointer, const std::nothrow_t&) noexcept { release (pointer, "operator delete[] (nothrow)"); }
void operator delete (void* pointer, std::align_val_t) noexcept { release (pointer, "operator delete (aligned)"); }
void operator delete[] (void* pointer, std::align_val_t) noexcept { release (pointer, "operator delete[] (aligned)"); }
void operator delete (void* pointer, std::size_t, std::align_val_t) noexcept { release (pointer, "operator delete (sized, aligned)"); }
void operator delete[] (void* pointer, std::size_t, std::align_val_t) noexcept { release (pointer, "operator delete[] (sized, aligned)"); }
void operator delete (void* pointer, std::align_val_t, const std::nothrow_t&) noexcept { release (pointer, "operator delete (aligned, nothrow)"); }
void operator delete[] (void* pointer, std::align_val_t, const std::nothrow_t&) noexcept { release (pointer, "operator delete[] (aligned, nothrow)"); }
