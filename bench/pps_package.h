// A picture package of one frame drawn by a pixel function, written to a
// folder of the temporary directory and registered with the resources, for
// the benchmarks that run the engine on real pictures.
#pragma once
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/foundation/resource_manager.h"
#include "tools/pps/pps_encoder.h"

template <class Pixel>
uint32_t RegisterBenchPackage(const char* folderName, const char* stem, int w, int h, Pixel pixel)
{
    pps::Picture picture;
    picture.flags = 0x8;
    picture.width = uint16_t(w), picture.height = uint16_t(h);
    pps::Frame frame;
    frame.pixels.resize(std::size_t(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint32_t p = pixel(x, y);
            std::memcpy(&frame.pixels[(std::size_t(y) * w + x) * 4], &p, 4);
        }
    picture.frames.push_back(frame);
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / folderName;
    std::filesystem::create_directories(folder);
    const std::string path = (folder / (std::string(stem) + ".pps")).string();
    const pps::Bytes bytes = pps::EncodePps(picture);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return ResourceManager::Instance().RegisterFile(path.c_str(), stem, ".imge", TRUE, 0);
}
