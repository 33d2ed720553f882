// The byte offsets of the records the table sends to its host and clients.
#include <gtest/gtest.h>

#include <cstddef>

#include "rules/card_table_records.h"
#include "rules/table_base_records.h"

namespace {

// Pins the memory layout of several record types by comparing the compiler's offsetof for selected
// fields with literal byte positions. Each row pairs one such offset with its literal, and a
// single loop checks them all. Offsets count from the start of the record, so a size, order or
// padding change ahead of a listed field shows up as a mismatch there.
struct Offset {
    // Printed on failure; the prefix names the record, since both "state base" and "result base"
    // exist.
    const char* field;
    std::size_t actual;
    // Written as a number, not computed from the struct, so a layout change cannot shift both
    // sides together.
    std::size_t expected;
};

TEST(TableRecords, FieldsSitAtTheirWireOffsets)
{
    // If an insertion after dice moved status from 180 to 184, "state status" would fail while
    // "state dice" still matched 164.
    const Offset offsets[] = {
        {"state carry", offsetof(TableStateHeader, carryValue), 120},
        {"state dice", offsetof(TableStateHeader, dice), 164},
        {"state status", offsetof(TableStateHeader, status), 180},
        {"state base", offsetof(TableStateHeader, base), 316},
        {"state turn ms", offsetof(TableStateHeader, turnElapsedMs), 424},
        {"state flag B1", offsetof(TableStateHeader, anyChairFlagB1), 432},
        {"result winner side", offsetof(ResultRecord, winnerSide), 52},
        {"result base", offsetof(ResultRecord, base), 152},
        {"result score changes", offsetof(ResultRecord, scoreChanges), 288},
        {"result level names", offsetof(ResultRecord, levelNames), 416},
        {"result unit", offsetof(ResultRecord, unitValue), 544},
        {"entry level name", offsetof(ResultEntry, levelName), 76},
        {"entry fee", offsetof(ResultEntry, fee), 92},
        {"info hand count", offsetof(TableInfoRecord, handCount), 52},
        {"simulated name", offsetof(SimulatedPlayerEntry, name), 36},
        {"simulated 84", offsetof(SimulatedPlayerEntry, value84), 84},
        {"card state extra", offsetof(CardTableState, extraTable), 472},
        {"card state seconds", offsetof(CardTableState, turnSeconds), 536},
        {"card state receiver", offsetof(CardTableState, firstReceiver), 560},
        {"card state set aside", offsetof(CardTableState, setAside), 568},
        {"card state seat cards", offsetof(CardTableState, seatCards), 696},
        {"card state bids", offsetof(CardTableState, bidCount), 2744},
        {"card state bid", offsetof(CardTableState, bid), 3644},
        {"card state points", offsetof(CardTableState, pointsTotal), 3660},
        {"card state values B", offsetof(CardTableState, seatValuesB), 5712},
        {"card state report C", offsetof(CardTableState, reportC), 5744},
        {"card result carry", offsetof(CardResultRecord, carryAddition), 560},
    };
    // EXPECT_EQ lets the loop continue after a mismatch, so one run reports every shifted field.
    for (const Offset& o : offsets)
        EXPECT_EQ(o.actual, o.expected) << o.field;
}

}  // namespace
