/*
 * Turns the command line into ServerArgs. ParseServerArgs looks each option up in a table of small
 * readers, and each reader checks its text and writes straight into the options. The numeric
 * readers all go through ReadNumber, which either insists on the end of the text or hands back
 * where it stopped, so that versions and chair lists can be read piece by piece. The first error
 * ends the parse with a message.
 */
#include "tools/game_server/server_args.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <system_error>

namespace gameserver {

// The defaults and the chair range are written out by hand here, so a change to them has to be
// made in this text too.
const char kServerUsage[] =
    "usage: game_server [--port N] [--version MAJOR.MINOR] [--deck FILE]\n"
    "                   [--bots TABLE:CHAIR[,CHAIR...]]... [--bot-move-ms N] [--bot-ready-ms N]\n"
    "Serves on 127.0.0.1 until interrupted; prints the port it listens on, then its transcript.\n"
    "  --port N          the port (default 0: a free one)\n"
    "  --version M.N     the version the server answers (default 3.0)\n"
    "  --deck FILE       a fixed deck: an ini file with section [Card], Made=1,\n"
    "                    Total=the 80 card ids by wall position, separated by '|',\n"
    "                    Banker=the first banker's chair; without Made=1 the file\n"
    "                    records each shuffled deck and banker instead\n"
    "  --bots T:C,C      automatic players on those chairs (0..2) of table T; may repeat\n"
    "  --bot-move-ms N   how long an automatic player takes to answer (default 1000)\n"
    "  --bot-ready-ms N  at a table of automatic players only, the pause before the\n"
    "                    next hand (default 5000)\n";

namespace {

// A whole decimal number within [low, high]; *end (when given) gets what follows it.
bool ReadNumber(const char* text, long low, long high, int* out, const char** end = nullptr)
{
    // strtol sets errno on overflow but doesn't clear it on success, so an old value would make a
    // good number fail.
    errno = 0;
    char* stop = nullptr;
    const long v = std::strtol(text, &stop, 10);
    if (stop == text || errno != 0 || v < low || v > high || (!end && *stop != '\0'))
        return false;
    if (end)
        *end = stop;
    *out = static_cast<int>(v);
    return true;
}

bool ReadVersion(const char* text, ServerOptions* options)
{
    const char* dot = nullptr;
    int major = 0;
    int minor = 0;
    // "3.10" gives 3 and 10, while "3" and "3.0.1" are refused. Nothing is stored until both parts
    // are good.
    if (!ReadNumber(text, 0, INT_MAX, &major, &dot) || *dot != '.' || !ReadNumber(dot + 1, 0, INT_MAX, &minor))
        return false;
    options->versionMajor = major;
    options->versionMinor = minor;
    return true;
}

// "TABLE:CHAIR,CHAIR": automatic players on those chairs of the table.
bool ReadBots(const char* text, GameOptions* game)
{
    const char* p = nullptr;
    int table = 0;
    if (!ReadNumber(text, 0, INT_MAX, &table, &p) || *p != ':')
        return false;
    std::vector<BotSeat> seats;
    do {
        int chair = 0;
        // p stands on the separator, so p + 1 is the next number. "1:0,2" gives chairs 0 and 2 of
        // table 1; "1:0," fails, as no digit follows the comma.
        if (!ReadNumber(p + 1, 0, 2, &chair, &p) || (*p != ',' && *p != '\0'))
            return false;
        seats.push_back(BotSeat{table, chair});
    } while (*p == ',');
    // Appended, so repeated options add up; a bad list adds nothing.
    game->bots.insert(game->bots.end(), seats.begin(), seats.end());
    return true;
}

bool ReadDeck(const char* text, GameOptions* game)
{
    if (!*text)
        return false;
    std::error_code failed;
    // Only the path is resolved, the file isn't opened, so a deck file that doesn't exist yet is
    // accepted.
    const std::filesystem::path path = std::filesystem::absolute(text, failed);
    if (failed)
        return false;
    game->deckFile = path.string();
    return true;
}

}  // namespace

bool ParseServerArgs(int argc, const char* const* argv, ServerArgs* out, std::string* error)
{
    GameOptions& game = out->options.game;
    using Reader = std::function<bool(const char*)>;
    const std::map<std::string, Reader> readers = {
        {"--port", [&](const char* v) { return ReadNumber(v, 0, 65535, &out->port); }},
        {"--version", [&](const char* v) { return ReadVersion(v, &out->options); }},
        {"--deck", [&](const char* v) { return ReadDeck(v, &game); }},
        {"--bots", [&](const char* v) { return ReadBots(v, &game); }},
        {"--bot-move-ms", [&](const char* v) { return ReadNumber(v, 0, INT_MAX, &game.botMoveMs); }},
        {"--bot-ready-ms", [&](const char* v) { return ReadNumber(v, 0, INT_MAX, &game.botReadyMs); }},
    };
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "--help" || option == "-h") {
            out->help = true;
            // The remaining arguments are still checked, so a bad one after --help makes the parse
            // fail.
            continue;
        }
        const auto reader = readers.find(option);
        if (reader == readers.end()) {
            *error = "unknown option " + option;
            return false;
        }
        if (i + 1 >= argc) {
            *error = option + " wants a value";
            return false;
        }
        // Takes the next argument whatever it looks like: "--port --help" is a bad port, not a
        // call for help.
        const char* value = argv[++i];
        if (!reader->second(value)) {
            *error = "bad value for " + option + ": " + value;
            return false;
        }
    }
    return true;
}

}  // namespace gameserver
