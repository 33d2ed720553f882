// The process log: a daily file "<program folder><prefix><yyyymmdd>.log" to
// which any thread appends time-stamped lines. Lines written before LogInit or
// after LogShutdown are dropped (the socket thread may still log at exit).
#pragma once

constexpr unsigned kLogLineEnd = 0x8;        // end every line with "\r\n"
constexpr unsigned kLogToFile = 0x80000;     // write lines to the file
constexpr unsigned kLogDefaultFlags = 0x80008;
constexpr int kLogBufferSize = 4096;         // a whole line, stamp and end included

// A null prefix keeps "BRXLog"; flags 0 keep the default flags. A prefix
// longer than 259 characters is cut.
void LogInit(const char* prefix, unsigned flags);

// Outside text goes in as an argument ("%s"), never as the format. A text
// that does not fit the line is cut; the line end is kept.
void LogPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));

void LogShutdown();

// The drive and directory of the running executable, with its trailing
// separator, into out (at least 260 bytes); returns 1.
int GetProgramFolder(char* out);
