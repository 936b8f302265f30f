/* The real-time guard's file and stream calls (see RealtimeGuard.h). */

#undef _FORTIFY_SOURCE
#include "RealtimeGuardInternal.h"

#include <fcntl.h>
#include <stdarg.h>
#include <stdatomic.h>
#include <stdio.h>
#include <unistd.h>

/* Each line declares a static pointer real_<name> with the library function's exact type; it stays
   null until rt_guard_resolve_files fills it, and RT_FORWARD tests it before every use. */
RT_REAL (open);
RT_REAL (open64);
RT_REAL (openat);
RT_REAL (creat);
RT_REAL (fopen);
RT_REAL (fopen64);
RT_REAL (freopen);
RT_REAL (read);
RT_REAL (write);
RT_REAL (pread);
RT_REAL (pwrite);
RT_REAL (close);
RT_REAL (fsync);
RT_REAL (fclose);
RT_REAL (fread);
RT_REAL (fwrite);
RT_REAL (fputs);
RT_REAL (puts);
RT_REAL (fputc);
RT_REAL (fflush);
RT_REAL (vfprintf);

/* The first caller of rt_guard_resolve_files sets this from 0 to 1, and it never goes back, so the
   lookups run at most once. There is no separate finished state, so a call that arrives while the
   lookups are still running returns at once with its pointer still null. */
static atomic_int resolved;

void rt_guard_resolve_files (void)
{
    int expected = 0;
    if (! atomic_compare_exchange_strong (&resolved, &expected, 1))
        return;
    RT_RESOLVE (open);
    RT_RESOLVE (open64);
    RT_RESOLVE (openat);
    RT_RESOLVE (creat);
    RT_RESOLVE (fopen);
    RT_RESOLVE (fopen64);
    RT_RESOLVE (freopen);
    RT_RESOLVE (read);
    RT_RESOLVE (write);
    RT_RESOLVE (pread);
    RT_RESOLVE (pwrite);
    RT_RESOLVE (close);
    RT_RESOLVE (fsync);
    RT_RESOLVE (fclose);
    RT_RESOLVE (fread);
    RT_RESOLVE (fwrite);
    RT_RESOLVE (fputs);
    RT_RESOLVE (puts);
    RT_RESOLVE (fputc);
    RT_RESOLVE (fflush);
    RT_RESOLVE (vfprintf);
}

/* open and its relatives take a mode only when they create a file. */
static mode_t modeArgument (int flags, va_list arguments)
{
    /* Reads the mode as an int, and only when O_CREAT is set or every bit of O_TMPFILE is.
       Otherwise no mode was passed and reading one would be undefined, so 0 is forwarded instead. */
    return (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE ? (mode_t) va_arg (arguments, int) : 0;
}

int open (const char* path, int flags, ...)
{
    va_list arguments;
    /* The optional mode has to be taken from the variadic list here because RT_FORWARD forwards a
       fixed argument list; open64 and openat begin with the same three steps. */
    va_start (arguments, flags);
    const mode_t mode = modeArgument (flags, arguments);
    va_end (arguments);
    /* Before the lookups succeed, this returns -1 without calling anything or setting errno.
       Otherwise the call is counted when the thread is armed and forwarded with the mode found
       above. */
    RT_FORWARD (rt_guard_resolve_files, RT_GUARD_FILE_IO, open, -1, real_open (path, flags, mode));
}

int open64 (const char* path, int flags, ...)
{
    va_list arguments;
    va_start (arguments, flags);
    const mode_t mode = modeArgument (flags, arguments);
    va_end (arguments);
    RT_FORWARD (rt_guard_resolve_files, RT_GUARD_FILE_IO, open64, -1, real_open64 (path, flags, mode));
}

int openat (int directory, const char* path, int flags, ...)
{
    va_list arguments;
    va_start (arguments, flags);
    const mode_t mode = modeArgument (flags, arguments);
    va_end (arguments);
    RT_FORWARD (rt_guard_resolve_files, RT_GUARD_FILE_IO, openat, -1, real_openat (directory, path, flags, mode));
}

int creat (const char* path, mode_t mode)
{
    RT_FORWARD (rt_guard_resolve_files, RT_GUARD_FILE_IO, creat, -1, real_creat (path, mode));
}

FILE* fopen (const char* restrict path, const char* restrict mode)
{
    /* Each fallback matches that function's own failure value: NULL for the fopen family, EOF for
       fclose and the put functions, 0 for fread and fwrite, and -1 for descriptor calls and
       vfprintf. */
    RT_FORWARD (rt_guard_resolve_files, RT_GUARD_FILE_IO, fopen, NULL, real_fopen (path, mode));
}

FILE* fopen64 (const char* restrict path, const char* restrict mode)
{
    RT_FORWARD (rt_guard_resolve_files, RT_GUARD_FILE_IO, fopen64, NULL, real_fopen64 (path, mode));
}

FILE* freopen (const char* restrict path, const char* restrict mode, FILE* restrict stream)
{
    RT_FORWARD (rt_guard_resolve_files, RT_GUARD_FILE_IO, freopen, NULL, real_freopen (path, mode, stream));
}

ssize_t read (int descriptor, void* buffer, size_t count)
{
    /* Every descriptor counts as file I/O here, whether it names a file, a pipe or a socket,
       because only the call itself is inspected. */
    RT_FORWARD (rt_guard_resolve_files, RT_GUARD_FILE_IO, read, -1, real_read (descriptor, buffer, count));
}

ssize_t write (int descriptor, const void* buffer, size_t count)
{
    RT_FORWARD (rt_guard_resolve_files, RT_GUARD_FILE_IO, write, -1, real_write (descriptor, buffer, count));
}

ssize_t pread (int descriptor, void* buffer, size_t count, off_t offset)
{
    RT_FORWARD (rt_guard_resolve_files, RT_GUARD_FILE_IO, pread, -1, real_pread (descriptor, buffer, count, offset));
}

ssize_t pwrite (int descriptor, const void* buffer, size_t count, off_t offset)
{
    RT_FORWARD (rt_guard_resolve_files, RT_GUARD_FILE_IO, pwrite, -1, real_pwrite (descriptor, buffer, count, offset));
}

int close (int descriptor)
{
    RT_FORWARD (rt_guard_resolve_files, RT_GUARD_FILE_IO, close, -1, real_close (descriptor));
}

int fsync (int descriptor)
{
    RT_FORWARD (rt_guard_resolve_files, RT_GUARD_FILE_IO, fsync, -1, real_fsync (descriptor));
}

int fclose (FILE* stream)
{
    RT_FORWARD (rt_guard_resolve_files, RT_GUARD_FILE_IO, fclose, EOF, real_fclose (stream));
}

size_t fread (void* restrict buffer, size_t size, size_t count, FILE* restrict stream)
{
    RT_FORWARD (rt_guard_resolve_files, RT_GUARD_FILE_IO, fread, 0, real_fread (buffer, size, count, stream));
}

size_t fwrite (const void* restrict buffer, size_t size, size_t count, FILE* restrict stream)
{
    RT_FORWARD (rt_guard_resolve_files, RT_GUARD_FILE_IO, fwrite, 0, real_fwrite (buffer, size, count, stream));
}

int fputs (const char* restrict text, FILE* restrict stream)
{
    RT_FORWARD (rt_guard_resolve_files, RT_GUARD_FILE_IO, fputs, EOF, real_fputs (text, stream));
}

int puts (const char* text)
{
    RT_FORWARD (rt_guard_resolve_files, RT_GUARD_FILE_IO, puts, EOF, real_puts (text));
}

int fputc (int character, FILE* stream)
{
    RT_FORWARD (rt_guard_resolve_files, RT_GUARD_FILE_IO, fputc, EOF, real_fputc (character, stream));
}

int fflush (FILE* stream)
{
    RT_FORWARD (rt_guard_resolve_files, RT_GUARD_FILE_IO, fflush, EOF, real_fflush (stream));
}

int vfprintf (FILE* restrict stream, const char* restrict format, va_list arguments)
{
    RT_FORWARD (rt_guard_resolve_files, RT_GUARD_FILE_IO, vfprintf, -1, real_vfprintf (stream, format, arguments));
}

int fprintf (FILE* restrict stream, const char* restrict format, ...)
{
    va_list arguments;
    va_start (arguments, format);
    /* Goes through this file's own vfprintf rather than the real one, so fprintf is counted once
       and recorded as vfprintf; replaced calls made inside the hook are not counted again. */
    const int result = vfprintf (stream, format, arguments);
    va_end (arguments);
    return result;
}

int printf (const char* restrict format, ...)
{
    va_list arguments;
    va_start (arguments, format);
    /* printf takes the same path with stdout as its stream, so it too appears in events as
       vfprintf. */
    const int result = vfprintf (stdout, format, arguments);
    va_end (arguments);
    return result;
}
