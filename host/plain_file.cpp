/*
 * Turns away existing paths that are not regular files, such as folders.
 */
#include "host/plain_file.h"

#include <filesystem>

bool PlainFile_Check(const std::string &path, std::string *error) {
    // Passing an error code keeps the checks from throwing.
    std::error_code status;
    if (std::filesystem::exists(path, status) && !std::filesystem::is_regular_file(path, status)) {
        *error = path + " is not a file";
        return false;
    }
    return true;
}
