// The game client's one rules object. The client calls none of its table
// operations; building it installs the card callbacks that the card-kind
// functions need, so it must exist before the first card is drawn.
#pragma once
#include <memory>

class ZiPaiRules;

// A rules object with the client's parameters: one table of three chairs,
// the 80-card deck, 30-second turns and the Zi Pai card callbacks.
std::unique_ptr<ZiPaiRules> CreateClientRules();

// The process's rules object, built on the first call and kept until exit.
ZiPaiRules& ClientRules();
