/*
 * Loads a file into one new buffer and logs those that fail. ReadWholeFile and ReadFileBuffer
 * differ in their handling of a missing path and then share ReadPath, which opens and closes the
 * file around ReadOpened.
 */
#include "engine/foundation/file_read.h"

#include <cstdio>
#include <limits>
#include <memory>

#include "engine/foundation/engine_log.h"
#include "engine/foundation/engine_paths.h"

namespace {

char* ReadOpened(std::FILE* file, DWORD* length)
{
    if (std::fseek(file, 0, SEEK_END) != 0)
        return nullptr;
    long size = std::ftell(file);
    // The length travels as a 32-bit count with one byte more for the zero.
    if (size < 0 || static_cast<unsigned long>(size) >= std::numeric_limits<DWORD>::max())
        return nullptr;
    std::unique_ptr<char[]> data(new (std::nothrow) char[static_cast<std::size_t>(size) + 1]);
    if (!data || std::fseek(file, 0, SEEK_SET) != 0)
        return nullptr;
    // A short read counts as failure; the unique_ptr frees the buffer on the early returns.
    if (std::fread(data.get(), 1, static_cast<std::size_t>(size), file) != static_cast<std::size_t>(size))
        return nullptr;
    data[static_cast<std::size_t>(size)] = 0;
    // Stored only on success, so after a failure the caller's length is unchanged.
    if (length)
        *length = static_cast<DWORD>(size);
    return data.release();
}

char* ReadPath(char* path, DWORD* length)
{
    for (char* p = path; *p; ++p)
        if (*p == '/')
            *p = '\\';
    std::FILE* file = OpenEngineFile(path, "rb");
    char* data = file ? ReadOpened(file, length) : nullptr;
    if (file)
        std::fclose(file);
    // One log line covers failures to open and to read alike.
    if (!data)
        LogFileOpenFailed(path);
    return data;
}

}  // namespace

void LogFileOpenFailed(const char* path)
{
    char line[100];
    std::snprintf(line, sizeof line, "文件%s 打开失败!", path ? path : "");
    // The path is outside text, so the finished line goes in as an argument and a '%' in it is not
    // read as a format.
    WriteGameLog("%s", line);
}

char* ReadWholeFile(char* path, DWORD* length)
{
    if (!path || !*path)
        return nullptr;
    return ReadPath(path, length);
}

char* ReadFileBuffer(char* path)
{
    // Unlike ReadWholeFile, a null path is logged here too.
    if (!path) {
        LogFileOpenFailed("");
        return nullptr;
    }
    return ReadPath(path, nullptr);
}
