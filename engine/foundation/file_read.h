// Reading a whole file into a new buffer with a zero byte after its data.
// The caller frees the buffer with delete[].
#pragma once
#include "platform/base/win_types.h"

// Turns the '/' of path into '\\' (in the caller's text), reads the file and
// stores its length. Null for an empty path (silently) or a file that cannot
// be opened or read (with the log line "文件%s 打开失败!").
char* ReadWholeFile(char* path, DWORD* length);

// As ReadWholeFile, without the length.
char* ReadFileBuffer(char* path);

// Logs "文件%s 打开失败!" for path, the line cut to 99 bytes.
void LogFileOpenFailed(const char* path);
