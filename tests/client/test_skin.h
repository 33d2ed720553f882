// A small skin for the table's tests: every package the table loads and
// every picture it looks up by name, each a flat colour of its own with a
// darker rim (frames get lighter one after another), the card faces told
// apart by kind, and the palette. Cursors and sounds are left out: the
// table goes on without them.
#pragma once
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "client/card_faces.h"
#include "client/table_pictures.h"
#include "platform/base/text.h"
#include "tools/pps/pps_encoder.h"

namespace testskin {

struct TestPicture {
    const char* stem;
    int width, height, frames;
};

// The packages in load order, then the pictures found by name.
inline const std::vector<TestPicture>& Pictures()
{
    static const std::vector<TestPicture> pictures = {
        {"大字牌桌面", 64, 48, 1},       {"大字牌开始", 120, 48, 1},      {"大字牌正面大牌3", 640, 126, 1},
        {"大字牌背面3", 32, 126, 1},     {"青枫数字1", 220, 32, 1},       {"青枫数字2", 220, 32, 1},
        {"青枫数字3", 220, 32, 1},       {"青枫数字4", 160, 21, 1},       {"青枫数字5", 160, 21, 1},
        {"青枫数字6", 160, 21, 1},       {"青枫数字7", 160, 21, 1},       {"两", 21, 16, 1},
        {"分", 21, 16, 1},               {"托管中", 280, 56, 1},          {"提示框", 160, 48, 1},
        {"大字牌选择框", 450, 500, 1},   {"等待操作", 260, 48, 1},        {"准备", 64, 32, 1},
        {"请求看牌", 112, 40, 1},        {"碰", 100, 100, 1},             {"吃", 100, 100, 1},
        {"扫", 100, 100, 1},             {"扫穿", 100, 100, 1},           {"开舵", 100, 100, 1},
        {"重舵", 100, 100, 1},           {"胡", 160, 80, 1},              {"自摸效果", 160, 80, 1},
        {"放炮效果", 160, 80, 1},        {"基础分", 57, 16, 1},           {"基础银", 57, 16, 1},
        {"结算框", 400, 540, 1},         {"结果框确定", 96, 36, 1},       {"自摸印章", 80, 80, 1},
        {"胡自摸", 120, 60, 1},          {"胡胡", 120, 60, 1},            {"减号2", 16, 21, 1},
        {"加号2", 16, 21, 1},            {"等号", 16, 21, 1},             {"荒庄", 320, 180, 1},
        {"胡点", 36, 21, 1},             {"庄", 32, 32, 1},               {"mossglade", 360, 360, 1},
        {"她比烟花更多情", 100, 100, 4}, {"等待胡家翻信", 240, 40, 1},    {"大字牌技能栏左", 18, 52, 1},
        {"大字牌技能栏右", 18, 52, 1},   {"大字牌技能栏中", 48, 52, 1},   {"大字牌过碰吃胡", 200, 40, 1},
        {"茶杯", 32, 32, 4},             {"断线", 32, 32, 2},             {"光晕", 48, 142, 1},
        {"剩余", 60, 30, 1},             {"张牌", 60, 30, 1},             {"结算框胡数字", 200, 26, 1},
        {"大字牌印章", 146, 133, 1},     {"自摸+1", 30, 59, 1},           {"海底+1", 30, 59, 1},
        {"截图", 60, 26, 4},             {"托管", 60, 26, 4},             {"排序", 60, 26, 4},
        {"补助金", 112, 40, 4},
    };
    return pictures;
}

// Canvas bytes B, G, R, A of an opaque colour.
inline uint32_t Pixel(int r, int g, int b) { return 0xFF000000u | uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b); }

// The flat colour of picture i of the list: hues spread around the wheel.
inline uint32_t PictureColour(int i)
{
    const int h = (i * 47) % 360;
    const int x = 255 * (60 - std::abs(h % 120 - 60)) / 60;
    int r = 0, g = 0, b = 0;
    if (h < 60) r = 255, g = x;
    else if (h < 120) r = x, g = 255;
    else if (h < 180) g = 255, b = x;
    else if (h < 240) g = x, b = 255;
    else if (h < 300) r = x, b = 255;
    else r = 255, b = x;
    return Pixel(r, g, b);
}

// A kind's face colour: the kind in red, small and big apart by blue.
inline uint32_t FaceColour(int kind) { return Pixel(kind * 12, 200, kind > 10 ? 220 : 60); }

inline uint32_t Darker(uint32_t p) { return 0xFF000000u | (p & 0xFEFEFE) >> 1; }
inline uint32_t Lighter(uint32_t p, int step)
{
    uint32_t out = 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8) {
        const int c = int(p >> shift & 0xff);
        out |= uint32_t(std::min(255, c + step * 30)) << shift;
    }
    return out;
}

inline void Write(const std::filesystem::path& path, const pps::Bytes& bytes)
{
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

inline pps::Picture Paint(int index, const TestPicture& p)
{
    pps::Picture picture;
    picture.flags = 0x8;
    picture.width = uint16_t(p.width);
    picture.height = uint16_t(p.height);
    const bool faces = std::string(p.stem) == "大字牌正面大牌3";
    const bool banner = std::string(p.stem) == "托管中";
    for (int f = 0; f < p.frames; ++f) {
        pps::Frame frame;
        frame.pixels.resize(std::size_t(p.width) * p.height * 4);
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x) {
                uint32_t colour = Lighter(PictureColour(index), f);
                int cellX = x, cellW = p.width;
                if (faces) {
                    colour = FaceColour(x / kCardWidth + 1);
                    cellX = x % kCardWidth;
                    cellW = kCardWidth;
                }
                // The banner's letters are pure red, the colour its flash swaps.
                if (banner && x > 40 && x < 240 && y > 16 && y < 40 && (x / 6) % 2 == 0)
                    colour = Pixel(255, 0, 0);
                const bool rim = cellX < 2 || y < 2 || cellX >= cellW - 2 || y >= p.height - 2;
                const uint32_t out = rim ? Darker(colour) : colour;
                std::memcpy(&frame.pixels[(std::size_t(y) * p.width + x) * 4], &out, 4);
            }
        picture.frames.push_back(std::move(frame));
    }
    return picture;
}

// Writes the skin into folder (made when missing).
inline void WriteSkin(const std::filesystem::path& folder)
{
    std::filesystem::create_directories(folder);
    const auto& pictures = Pictures();
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        const std::string file = platform::GbkToUtf8(std::string(pictures[i].stem) + ".pps");
        Write(folder / file, pps::EncodePps(Paint(int(i), pictures[i])));
    }
    pps::Bytes triplets;
    for (int i = 0; i < 16; ++i)
        for (int c = 0; c < 3; ++c)
            triplets.push_back(uint8_t(i * 16));
    Write(folder / "pal.quad", pps::EncodeQuad("pal", triplets));
}

// The index of a picture in the list, -1 for none.
inline int IndexOf(const char* stem)
{
    const auto& pictures = Pictures();
    for (std::size_t i = 0; i < pictures.size(); ++i)
        if (std::string(pictures[i].stem) == stem)
            return int(i);
    return -1;
}

}  // namespace testskin
