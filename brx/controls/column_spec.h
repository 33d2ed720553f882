// Column specs of the column list control: "name|width|format|..." with three
// fields per column; a trailing '|' is allowed, an incomplete last triple is
// left out.
#pragma once
#include <string>
#include <vector>

struct ColumnSpecEntry {
    std::string name;
    int width;   // pixels, atoi of the field (0 for no number)
    int format;  // LVCFMT_LEFT, LVCFMT_RIGHT or LVCFMT_CENTER
};

constexpr int kColumnSpecMostParts = 1024;

std::vector<ColumnSpecEntry> ParseColumnSpec(const std::string& spec);

// Index of the first column whose name equals name without regard to case;
// -1 when none.
int FindColumnInSpec(const std::string& spec, const char* name);
