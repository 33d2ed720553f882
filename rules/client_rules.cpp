#include "rules/client_rules.h"

#include <climits>

#include "rules/zipai_rules.h"

std::unique_ptr<ZiPaiRules> CreateClientRules()
{
    return std::make_unique<ZiPaiRules>(
        // table base: table id, room, level scale, chairs, options, unused, chair counter cap
        -1, -1, 1, 3, 0, 0, 3,
        // card table: deck, copies per kind, reported capacity, set aside, kind bound A,
        // values per shape, kind bound B, extra table, turn seconds, two reported
        // values, bid top, bid bottom, default bid
        80, 4, 32, 0, 21, 10, 21, nullptr, 30, INT_MAX, 2, 400, 0, 100,
        // meld table: action seconds, reported value, two scoring option words
        30, 100, 0, 0, ZiPaiCardCallbacks());
}

ZiPaiRules& ClientRules()
{
    static const std::unique_ptr<ZiPaiRules> rules = CreateClientRules();
    return *rules;
}
