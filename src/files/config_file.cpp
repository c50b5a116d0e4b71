/*
 * Tests existence with stat, so a dangling symbolic link counts as absent.
 */
#include "files/config_file.h"

#include <sys/stat.h>

namespace vantro::files {

bool exists(const char *path)
{
    struct stat st;
    return ::stat(path, &st) == 0;
}

}  // namespace vantro::files
