// The executable's folder, paths beside it, name parts of paths, and opening
// the program's (Windows-style, GBK) paths on this file system.
#pragma once
#include <cstdio>

// The executable's folder with its trailing separator; computed once, the
// same buffer every call.
const char* GetModuleDir();

// The folder part of an executable path, up to and with its last separator
// ('\\' or '/'), into out (260 bytes); the whole text when it has none.
void ModuleDirOf(const char* exePath, char* out);

// GetModuleDir() followed by name, in a buffer that the next call overwrites;
// cut to 259 characters.
const char* GetPathBesideExe(const char* name);

// 1 when a file of that name lies beside the executable, else 0.
int FileExistsBesideExe(const char* name);

// The extension with its dot, lower-cased, into out (260 bytes); empty when
// the file name has none (a dot in a folder name does not count).
void GetFileExtLower(const char* path, char* out);

// The file name without folder and extension, into out (260 bytes).
void GetFileStem(const char* path, char* out);

// Opens a program path ('\\' or '/', GBK) with fopen's mode. Names the
// program spells in another case than the disk are found without regard to
// case, as on the system the resources were made for.
std::FILE* OpenEngineFile(const char* path, const char* mode);
