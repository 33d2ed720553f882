// The program's command line: the port, the version it answers, a fixed
// deck and the automatic players, read with every value checked.
#pragma once
#include <string>

#include "tools/game_server/game_server.h"

namespace gameserver {

extern const char kServerUsage[];

struct ServerArgs {
    int port = 0;  // 0: a free one
    ServerOptions options;
    bool help = false;
};

// False, with the reason in *error, for an unknown option, a missing value
// or one that does not read as the option's. The deck file's path is made
// absolute: the rules would take a bare file name for one in the system's
// settings folder.
bool ParseServerArgs(int argc, const char* const* argv, ServerArgs* out, std::string* error);

}  // namespace gameserver
