// One headless Qt application for targets whose code measures text or builds
// widgets. Include it in exactly one file of a target, which defines
// fuzz::WarmUpInput: an input that reaches the fonts, run once before the
// fuzzing starts so that the font library's one-time caches are not taken for
// leaks of the first input.
#pragma once
#include <QApplication>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace fuzz {
std::string_view WarmUpInput();
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // Never destroyed: its teardown at exit would run after statics it uses.
    static auto* app = new QApplication(*argc, *argv);
    (void)app;
    const std::string_view input = fuzz::WarmUpInput();
    LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
    return 0;
}
