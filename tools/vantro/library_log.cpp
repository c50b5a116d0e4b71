#include "library_log.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>

namespace vantro::tool {

namespace {

Tool *log_target = nullptr;

// The library's caller reads errno after the call that logged: the note
// leaves it as the library set it.
void note(const char *format, va_list args)
{
    const int error = errno;
    char text[1024];
    std::vsnprintf(text, sizeof text, format, args);
    if (log_target != nullptr)
        report_note(log_target->io, log_target->where, std::string("the library logs: ") + text);
    errno = error;
}

}  // namespace

void route_library_log(Tool *tool) { log_target = tool; }

}  // namespace vantro::tool

// The C library's syslog, and the form _FORTIFY_SOURCE calls, replaced in
// the tool's executable.
extern "C" void syslog(int, const char *format, ...)
{
    va_list args;
    va_start(args, format);
    vantro::tool::note(format, args);
    va_end(args);
}

extern "C" void __syslog_chk(int, int, const char *format, ...)
{
    va_list args;
    va_start(args, format);
    vantro::tool::note(format, args);
    va_end(args);
}
