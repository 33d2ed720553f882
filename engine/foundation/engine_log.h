// The engine's daily log "Game<yyyymmdd>.log" beside the executable. Every
// call appends one CR LF line and closes the file again; a file that cannot
// be opened loses the line.
#pragma once

// Outside text goes in as an argument ("%s"), never as the format. The
// message is cut to 1023 characters.
void WriteGameLog(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The file name today's lines go to, beside the executable (GBK path).
const char* GameLogPathForToday();
